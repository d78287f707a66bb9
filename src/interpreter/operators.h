// The operators of the procedural language applied to evaluated operands.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/data_rec.h"
#include "interpreter/vocabulary.h"

// Applies one operator. Operands are read, never changed (":=" assigns to its left operand);
// the result is a cleared value of token kind 23. entryName is the running program's name,
// used in the message of an undefined operator. Failures raise InterpreterError with the
// operator's own text; the executor adds the statement's place.
void ApplyOperator(const std::string& entryName, int code, Tdata_rec* left, const Tdata_rec* right,
                   const Tdata_rec* third, Tdata_rec* result);

// The shortcut ApplyOperator takes first: + and - and the comparisons of two non-null integer
// or float operands, with the same results. False when it does not apply, and for an integer
// result beyond the integer type, so that the general path raises its error; it never throws.
bool ApplyToMachineNumbers(int code, const Tdata_rec* left, const Tdata_rec* right,
                           Tdata_rec* result);

// A comparison of two numbers, "<>" included, with the operator codes 5 to 10.
template <typename Number>
bool NumbersInOrder(Number a, Number b, int code) {
    switch (code) {
        case OperatorCode::Greater: return a > b;
        case OperatorCode::Less: return a < b;
        case OperatorCode::Equal: return a == b;
        case OperatorCode::NotEqual: return a != b;
        case OperatorCode::GreaterEqual: return a >= b;
        default: return a <= b;
    }
}

// The comparison part of that shortcut ("<>" and codes 5 to 10): the bool it would give, for a
// caller that needs only the bool (a loop's condition). False when it does not apply. Inline:
// a loop tests its condition with it at every turn.
inline bool CompareMachineNumbers(int code, const Tdata_rec* left, const Tdata_rec* right,
                                  bool& holds) {
    const auto machine = [](const Tdata_rec* v) {
        return !v->null_flag &&
               (v->type_code == TypeCode::Float || v->type_code == TypeCode::Integer);
    };
    if (code < OperatorCode::GreaterEqual || code > OperatorCode::Less || !left || !right ||
        !machine(left) || !machine(right))
        return false;
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (WholeNumberOf(left->number_value, a) && WholeNumberOf(right->number_value, b))
        holds = NumbersInOrder(a, b, code);
    else
        holds = NumbersInOrder(left->number_value, right->number_value, code);
    return true;
}

// ApplyOperator after its shortcut, for a caller that has just tried ApplyToMachineNumbers.
void ApplyGeneralOperator(const std::string& entryName, int code, Tdata_rec* left,
                          const Tdata_rec* right, const Tdata_rec* third, Tdata_rec* result);

// "@n = a + b" or "a - b" (code 2 or 3) into a numeric variable, a numeric operand among the
// two: the digits the exact sum and its assignment give, written into the variable, when both
// operands are small enough for machine arithmetic and the sum's scale is the variable's.
// False leaves everything to the general path and changes nothing; it never throws.
bool AssignExactSum(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* variable);

// The comparison core for ">" (9), "<" (10), "=" (8), ">=" (5) and "<=" (6).
bool CompareValues(const Tdata_rec* left, const Tdata_rec* right, int code);
