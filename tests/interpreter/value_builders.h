// Values for interpreter tests, made the way compiled literals and variables are.
#pragma once

#include <string>

#include "interpreter/assign.h"
#include "interpreter/data_rec.h"

namespace test_values {

// Token kind 26 is the literal kind that the dumps test for, and the null flag is cleared so that
// every builder except Null makes a set value.
inline Tdata_rec make(std::uint8_t type, std::uint8_t kind = 26) {
    Tdata_rec v;
    v.type_code = type;
    v.token_kind = kind;
    v.null_flag = 0;
    return v;
}
inline Tdata_rec Int(long double n) {
    Tdata_rec v = make(TypeCode::Integer);
    v.number_value = n;
    return v;
}
// Uses the same number_value field as Int, so the two differ only in type code.
inline Tdata_rec Flt(long double n) {
    Tdata_rec v = make(TypeCode::Float);
    v.number_value = n;
    return v;
}
// Exact digits of value × 10^scale.
inline Tdata_rec Num(const std::string& digits, int scale, int length = 10) {
    // Numeric keeps its exact digits in text rather than in number_value, so Num("12345", 2)
    // describes as "numeric(2):12345".
    Tdata_rec v = make(TypeCode::Numeric);
    v.text = digits;
    v.scale = scale;
    v.length = length;
    return v;
}
inline Tdata_rec Txt(const std::string& text, bool varchar = false) {
    Tdata_rec v = make(varchar ? TypeCode::Varchar : TypeCode::Char);
    v.text = text;
    return v;
}
inline Tdata_rec Dt(double serial) {
    Tdata_rec v = make(TypeCode::Datetime);
    v.date_value = serial;
    return v;
}
inline Tdata_rec Bool(bool b) {
    Tdata_rec v = make(TypeCode::Bool);
    v.bool_value = b ? 1 : 0;
    return v;
}
inline Tdata_rec Null() {
    Tdata_rec v = make(TypeCode::Null);
    v.null_flag = 1;
    return v;
}
// A declared variable of the type, null until assigned.
inline Tdata_rec Var(std::uint8_t type, int length = 0, int scale = 0) {
    // Token kind 23 makes dumpOperand print this value as type[length,scale] rather than as a
    // literal.
    Tdata_rec v;
    v.token_kind = 23;
    v.type_code = type;
    v.length = length;
    v.scale = scale;
    return v;
}

// "type:display text", or "type:null".
inline std::string describe(const Tdata_rec& v) {
    // Checked before the type, so a null of any type prints as "type:null".
    if (v.null_flag) return TypeName(v.type_code) + ":null";
    // Goes around ValueToText so that the raw digits and the scale both show.
    if (v.type_code == TypeCode::Numeric)
        return "numeric(" + std::to_string(v.scale) + "):" + v.text;
    return TypeName(v.type_code) + ":" + ValueToText(&v);
}

}  // namespace test_values
