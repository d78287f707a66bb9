// The table of built-in functions and procedures, and the convention by which they are
// called.
#pragma once

#include <cstdint>
#include <string_view>

#include "interpreter/records.h"

namespace BuiltinKind {
inline constexpr std::uint8_t Function = 1;
inline constexpr std::uint8_t Procedure = 2;
}  // namespace BuiltinKind

// arguments: one variable per argument in call order (null for none); result: cleared,
// untyped, of token kind 23 and not null; null for a procedure or a call from exec.
using BuiltinBody = void (*)(Tvar_rec* arguments, Tdata_rec* result);

struct BuiltinEntry {
    std::string_view name;  // as published; found without regard to case
    std::uint8_t kind;
    int min_arguments;
    int max_arguments;  // -1: not checked
    const char* too_few;
    const char* too_many;
    BuiltinBody body;
    // False for the functions that run SQL or program text: they work without a result.
    bool produces_value = true;
};

const BuiltinEntry* FindBuiltin(std::string_view name);

// The whole number a value's display text reads as; 0 when it reads as none.
int WholeNumberOf(const Tdata_rec* value);

// Runs a built-in by the convention: a function without a result does nothing, count checks
// included; then the counts are checked with the entry's own messages.
void CallBuiltin(const BuiltinEntry& entry, Tvar_rec* arguments, Tdata_rec* result);
