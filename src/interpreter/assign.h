// Assignment to variables with conversion by the target's type, and the conversions between
// the exact numeric form (digits of value × 10^scale), decimal texts and floats.
#pragma once

#include <string>

#include "interpreter/data_rec.h"

namespace fb {
class Value;
}

// The only three ways a value reaches a variable (a value of token kind 23).
void AssignValue(Tdata_rec* variable, const Tdata_rec* value);
void AssignText(Tdata_rec* variable, const std::string& text);
// A field of a result row; null when the row has no such field.
void AssignField(Tdata_rec* variable, const fb::Value* field);

// A value's display text: empty for null and cursor values.
std::string ValueToText(const Tdata_rec* value);

// Appends copies of the source's elements to the target's element chain.
void CopyList(const Tdata_rec* source, Tdata_rec* target);

// A decimal text at the scale, as exact digits; round moves a dropped first digit of 5 or
// more one unit away from zero.
std::string ScaleNumeric(const std::string& text, int scale, bool round);
// The same through the decimal routines alone; ScaleNumeric takes short plain texts in
// machine arithmetic, which must give this text.
std::string ScaleNumericByDecimals(const std::string& text, int scale, bool round);
double ScaledToFloat(const std::string& digits, int scale);
// The plain decimal text of exact digits: "150" at scale 2 gives "1.5".
std::string ScaledToText(const std::string& digits, int scale);
std::string FloatToScaled(int scale, long double value);

// Below it a whole number's float text is its plain digits (the fixed form, no rounding).
inline constexpr long double kWholeTextLimit = 1e15L;
// A float or integer number's text, exactly rtl::floatToText's: whole numbers below the limit
// (counters, keys, most amounts) are written directly, without its 18-digit conversion, which
// a loop binding a counter to a statement would pay at every execution.
std::string NumberText(long double value);
// The same for a number that becomes exact digits: an infinity or NaN has none and fails with
// kValueOutOfRange, as it does for an integer.
std::string FiniteNumberText(long double value);
