// Float and integer texts the way the classic desktop run-time library writes and reads them.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "platform/rtl/date_serial.h"

namespace rtl {

// The interpreter computes in the 10-byte x87 extended type; its texts depend
// on the 64-bit mantissa.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit x87 extended type");
using Extended = long double;

// General format with 15 significant digits: the value is taken to 18 digits,
// then rounded half up to 15 and trailing zeros dropped. With p the place of
// the decimal point (value = 0.d1d2... * 10^p), -3 <= p <= 15 prints fixed
// ("0.0001", "123456789012345"), anything else scientific with "E", a "-"
// only for negative exponents and no leading zeros ("1E15", "1.5E-7",
// "1E-5"). The point is always '.'. "NAN", "INF", "-INF"; zeros print "0".
std::string floatToText(Extended value);

// The shortest text that reads back to the same double, bit for bit: "0.1",
// "0.30000000000000004", "5e-324", "1.7976931348623157e+308". The point is
// always '.'; "nan", "inf", "-inf" for the values that have no digits. Used
// wherever an exact value leaves the program as text (editors, workbooks, SQL).
std::string shortestDoubleText(double value);

// The number in `text` without the spaces around it; an empty view when the text is not
// one. A number is an optional sign, digits with at most one '.' (at least one digit in all),
// and an optional exponent: 'e' or 'E', an optional sign and at least one digit.
std::string_view floatSyntax(std::string_view text);

// A number as floatSyntax reads it. A value beyond the extended range fails; one below it
// reads as zero or a denormal. `out` is left alone on failure.
bool tryTextToFloat(std::string_view text, Extended& out);
// Throws ConvertError "'<text>' is not a valid floating point value".
Extended textToFloat(std::string_view text);

// Leading spaces, an optional sign, then decimal digits or a hex prefix ("$",
// "0x", "0X", "x", "X") and hex digits; nothing may follow. Decimal values
// must fit the signed type; hex values may use every bit and wrap, so
// "$FFFFFFFF" is -1 as a 32-bit integer. `out` is left alone on failure.
bool tryTextToInteger(std::string_view text, int& out);
bool tryTextToInt64(std::string_view text, long long& out);
// Both throw ConvertError "'<text>' is not a valid integer value".
int textToInteger(std::string_view text);
long long textToInt64(std::string_view text);

}  // namespace rtl
