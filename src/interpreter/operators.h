// The operators of the procedural language applied to evaluated operands.
#pragma once

#include <string>

#include "interpreter/data_rec.h"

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

// The comparison part of that shortcut ("<>" and codes 5 to 10): the bool it would give, for a
// caller that needs only the bool (a loop's condition). False when it does not apply.
bool CompareMachineNumbers(int code, const Tdata_rec* left, const Tdata_rec* right, bool& holds);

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
