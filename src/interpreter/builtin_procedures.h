// The built-in procedures of the language: raiserror, print and the named arrays, with the
// array store they keep for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/records.h"

// One named array: rows of value_num texts, the first key_num of which identify a row.
struct Tarray_rec {
    std::int32_t value_num = 0;
    std::int32_t key_num = 0;
    std::string name;            // lower-case
    std::int32_t id = 0;         // 2 for the first array of the run, then 3, 4, ...
    std::int32_t row_count = 0;  // also the number of the last row
    std::uint8_t freed = 0;

    Tarray_rec() = default;
    Tarray_rec(const Tarray_rec&) = delete;
    Tarray_rec& operator=(const Tarray_rec&) = delete;
};

// One row of an array.
struct Tarray_data {
    std::vector<std::string> values;
    std::int32_t array_id = 0;
    std::int32_t row_number = 0;  // 1-based, in order of addition; never reused

    Tarray_data() = default;
    Tarray_data(const Tarray_data&) = delete;
    Tarray_data& operator=(const Tarray_data&) = delete;
};

// Arrays in order of creation, and the rows of all arrays in order of addition; both are
// global to all programs and runs until freed.
std::vector<std::unique_ptr<Tarray_rec>>& ArrayList();
std::vector<std::unique_ptr<Tarray_data>>& ArrayRowList();

// The array of that name (compared lower-cased) that is not freed.
Tarray_rec* FindArray(std::string_view name);
// The most recently added row of the array with that number.
Tarray_data* FindArrayRow(const Tarray_rec& array, int rowNumber);
// The most recently added row of the array whose leading values are the display texts of the
// key values, compared up to key_num values or the end of the chain: no keys match any row.
Tarray_data* FindArrayRowByKeys(const Tarray_rec& array, const Tvar_rec* keys);
// Frees the array and its rows; the array is gone afterwards.
void FreeArray(Tarray_rec* array);
// The end-of-run sweep; the array numbers start again at 2.
void FreeAllArrays();
void FreeAllArrayRows();

// raiserror message, severity, state: the message's display text as a runtime error of the
// running program.
void BuiltinRaiserror(Tvar_rec* arguments, Tdata_rec* result);
// print value: an integer, or the value's text, to OutputControl; then one pass of the event
// loop. Nothing at all happens without an output window.
void BuiltinPrint(Tvar_rec* arguments, Tdata_rec* result);
// The widest row array_create accepts.
inline constexpr int kMaxArrayValues = 100000;

// array_create name, value_num, key_num; value_num from 1 to kMaxArrayValues
void BuiltinArrayCreate(Tvar_rec* arguments, Tdata_rec* result);
// array_add name, index, values...: fills row index, or a new row when index <= 0 (the index
// argument then receives the new row's number).
void BuiltinArrayAdd(Tvar_rec* arguments, Tdata_rec* result);
// array_index name, index, values...: finds row index, or by the leading values when
// index <= 0; the index argument receives the row's number (0 when none) and the value
// arguments its values.
void BuiltinArrayIndex(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinArrayDelete(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinArrayFree(Tvar_rec* arguments, Tdata_rec* result);
