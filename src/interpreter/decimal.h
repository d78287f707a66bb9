// Exact arithmetic on signed decimal texts (numeric, decimal, money), computed on GMP integers.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/user_error.h"

// Largest exponent magnitude a text such as "1E-7" may carry, and largest number of
// decimals a division may be asked for: beyond it a short text would expand into an
// absurd number of digits.
inline constexpr int kDecimalScaleLimit = 10000;

// "传入的除法参数无效:" + dividend + "/" + divisor, as given without blanks and sign.
class DecimalDivisionError : public UserError {
public:
    using UserError::UserError;
};

// "数值超出范围:" + the operand without its surrounding blanks.
class DecimalRangeError : public UserError {
public:
    using UserError::UserError;
};

// The part of text before the first separator; empty when it does not occur.
std::string TextBefore(const std::string& text, const std::string& separator);
// The part of text after the first separator; empty when it does not occur.
std::string TextAfter(const std::string& text, const std::string& separator);
// The normal form of an unsigned decimal text: "007.500" -> "7.5", "" -> "0".
std::string DecimalNormalize(const std::string& text);

// a + b in normal form; throws DecimalRangeError for an exponent beyond the limit.
std::string DecimalAdd(const std::string& a, const std::string& b);
// a - b in normal form; throws DecimalRangeError for an exponent beyond the limit.
std::string DecimalSub(const std::string& a, const std::string& b);
// A digit string times one digit d (0 to 9), leading zeros kept: "12" x 0 -> "00".
std::string DecimalMulDigit(const std::string& digits, int d);
// a x b in normal form; throws DecimalRangeError for an exponent beyond the limit.
std::string DecimalMul(const std::string& a, const std::string& b);

// Digits after the point; without a point, minus the count of trailing zeros ("1200" -> -2).
int FractionDigits(const std::string& text);
// The digits without the point and without leading and trailing zeros ("012.50" -> "125").
std::string SignificantDigits(const std::string& text);

// a / b truncated toward zero to the given decimals (negative: to tens, hundreds, ...);
// "0" for a zero dividend, the empty text when the quotient truncates to zero.
// Throws DecimalDivisionError for a zero divisor, a malformed operand or a scale beyond
// the limit.
std::string DecimalDiv(const std::string& a, const std::string& b, int decimals);

// The decimal digits of a machine integer, "-" before a negative one, into out.
void WriteInt128(__int128 value, std::string& out);
