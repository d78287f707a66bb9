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

// The comparison core for ">" (9), "<" (10), "=" (8), ">=" (5) and "<=" (6).
bool CompareValues(const Tdata_rec* left, const Tdata_rec* right, int code);
