// The interpreter's one value type, its type codes, and free-standing values.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

struct Tvar_rec;
class DataList;
struct Tdata_rec;

// Type codes of values; their names are what type texts and messages show.
namespace TypeCode {
inline constexpr std::uint8_t Char = 0;
inline constexpr std::uint8_t Varchar = 1;
inline constexpr std::uint8_t Datetime = 2;
inline constexpr std::uint8_t Numeric = 3;
inline constexpr std::uint8_t Float = 4;
inline constexpr std::uint8_t Integer = 5;
inline constexpr std::uint8_t Bool = 6;
inline constexpr std::uint8_t Array = 7;
inline constexpr std::uint8_t Var = 8;  // untyped
inline constexpr std::uint8_t Cursor = 9;
inline constexpr std::uint8_t Blob = 10;
inline constexpr std::uint8_t Null = 11;
inline constexpr std::uint8_t Pointer = 12;
}  // namespace TypeCode

// "char", "varchar", ... for codes 0 to 12; empty for any other code.
std::string TypeName(int code);

// The integer type holds 32 bits, as it is declared to the database.
inline constexpr long double kIntegerMin = -2147483648.0L;
inline constexpr long double kIntegerMax = 2147483647.0L;
inline constexpr const char* kValueOutOfRange = "数值超出范围:";  // followed by the value
inline constexpr const char* kDateOutOfRange = "日期超出范围!";

// False for a value beyond the integer type, NaN included.
inline bool FitsInteger(long double value) { return value >= kIntegerMin && value <= kIntegerMax; }
// std::floor's value, read off the x87 extended value's bits: libm's floorl, and a cast to a
// whole number, switch the x87 rounding mode at every call, the costliest step of a loop that
// counts in an integer variable.
inline long double FloorNumber(long double value) {
    static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended expected");
    std::uint64_t mantissa = 0;  // with its explicit integer bit, value = mantissa * 2^(e - 63)
    std::uint16_t signExponent = 0;
    std::memcpy(&mantissa, &value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof mantissa,
                sizeof signExponent);
    const int biased = signExponent & 0x7fff;
    const bool negative = (signExponent & 0x8000) != 0;
    if (biased == 0x7fff || biased - 16383 >= 63) return value;  // NaN, infinite or whole
    if (biased < 16383) {  // below one in magnitude, zeros and denormals included
        if (mantissa == 0) return value;
        return negative ? -1.0L : 0.0L;
    }
    const std::uint64_t fraction = (std::uint64_t{1} << (63 - (biased - 16383))) - 1;
    if ((mantissa & fraction) == 0) return value;
    mantissa &= ~fraction;
    long double truncated = 0;
    std::memcpy(&truncated, &mantissa, sizeof mantissa);
    std::memcpy(reinterpret_cast<char*>(&truncated) + sizeof mantissa, &signExponent,
                sizeof signExponent);
    return negative ? truncated - 1 : truncated;
}

// A whole number's value read and written through the x87 value's bits with integer loads and
// stores. A loop that counts and tests an integer variable would otherwise store the sum as an
// 80-bit value and load it straight back, which the processor cannot forward from its store
// buffer: most of such a loop's time.
// True, with the number, when the value is a whole number of at most 63 bits other than -0.
inline bool WholeNumberOf(const long double& value, std::int64_t& number) {
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&mantissa, &value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof mantissa,
                sizeof signExponent);
    if (mantissa == 0) {  // +0; -0 and the rare non-canonical encodings go the general way
        number = 0;
        return signExponent == 0;
    }
    const int shift = 63 - ((signExponent & 0x7fff) - 16383);
    if (shift < 1 || shift > 63 || (mantissa & ((std::uint64_t{1} << shift) - 1)) != 0 ||
        (mantissa >> 63) == 0)
        return false;
    const auto magnitude = static_cast<std::int64_t>(mantissa >> shift);
    number = (signExponent & 0x8000) != 0 ? -magnitude : magnitude;
    return true;
}

// Stores the number as the x87 value the conversion of a 63-bit number gives, bit for bit.
inline void SetWholeNumber(long double& value, std::int64_t number) {
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number)
                                         : static_cast<std::uint64_t>(number);
    std::uint16_t signExponent = 0;
    if (magnitude != 0) {
        const int leading = __builtin_clzll(magnitude);
        magnitude <<= leading;
        const int exponent = 16383 + 63 - leading;
        signExponent = static_cast<std::uint16_t>(exponent | (number < 0 ? 0x8000 : 0));
    }
    std::memcpy(&value, &magnitude, sizeof magnitude);
    std::memcpy(reinterpret_cast<char*>(&value) + sizeof magnitude, &signExponent,
                sizeof signExponent);
}

// The value when it fits the integer type, else InterpreterError kValueOutOfRange + its text:
// a value that wrapped would print as one number and reach the database as another.
long double CheckedInteger(long double value);
// The serial when it lies within years 1 to 9999, else InterpreterError kDateOutOfRange:
// beyond them a date can be neither shown nor stored.
double CheckedDate(long double serial);

// Whether a value is a free-standing one in a list. Copying a value never copies this: a copy
// is a new value that belongs to no list until one takes it.
class ListedMark {
public:
    ListedMark() = default;
    ListedMark(const ListedMark&) {}
    ListedMark& operator=(const ListedMark&) { return *this; }
    explicit operator bool() const { return m_listed; }

private:
    friend class DataList;
    bool m_listed = false;
};

// The fields stand widest first, so that no padding is left between them: every token and
// every operand of a compiled program is one of these.
struct Tdata_rec {
    long double number_value = 0;   // types 4 and 5, counters
    double date_value = 0;          // type 2
    std::string text;               // types 0, 1, 10; type 3: digits of value × 10^scale
    Tdata_rec* next_element = nullptr;  // the element chain of a list value (type 7)
    Tvar_rec* variable = nullptr;   // the variable this value was read from
    std::int32_t length = 0;        // declared length, or precision of numeric
    std::int32_t scale = 0;         // decimals of numeric
    std::uint8_t bool_value = 0;    // type 6, comparison results
    std::uint8_t null_flag = 1;     // a new or cleared value is null
    std::uint8_t token_kind = 24;
    std::uint8_t type_code = TypeCode::Var;
    ListedMark listed;              // made by NewData: its list link stands behind it
};

// A free-standing value and its place in its list; only its list knows it is one of these.
struct ListedData : Tdata_rec {
    DataList* list = nullptr;
    ListedData* prev = nullptr;
    ListedData* next = nullptr;
};

// An intrusive list of free-standing values; it owns them.
class DataList {
public:
    DataList() = default;
    DataList(const DataList&) = delete;
    DataList& operator=(const DataList&) = delete;
    ~DataList() { freeAll(); }

    void add(ListedData* value);
    bool contains(const Tdata_rec* value) const {
        return value && value->listed && static_cast<const ListedData*>(value)->list == this;
    }
    // Unlinks and deletes the value; false when it is not in this list.
    bool free(Tdata_rec* value);
    void freeAll();  // last first
    int count() const { return m_count; }

private:
    ListedData* m_first = nullptr;
    ListedData* m_last = nullptr;
    int m_count = 0;
};

// The list that holds free-standing values made without a list of their own.
DataList& FreeValueList();

// A new free-standing value, cleared in full, in the given list or else FreeValueList.
Tdata_rec* NewData(DataList* list = nullptr);
// Frees a value only when it is on FreeValueList.
void FreeData(Tdata_rec* value);
void FreeAllData();

// Empties the text, zeroes date, number and bool, sets the null flag. With full, also
// empties the element and variable links and makes the value untyped (type 8, kind 24,
// length and scale 0); without, keeps them and frees the element chain.
void ClearData(Tdata_rec* value, bool full);
