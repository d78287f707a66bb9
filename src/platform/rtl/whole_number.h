// Reading a decimal number text as a whole number, exactly rather than through a double.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtl {

// What a number text stands for in a column of whole numbers. SQL reads "1.0", "1e2" and "-0"
// as whole numbers and rounds "1.5" to 2 without a word, which a column of whole numbers must
// refuse instead.
struct WholeNumber {
    enum class Kind {
        NoNumber,   // not a decimal number: digits with an optional point and exponent
        Fraction,   // a number with digits after the point that are not all zero
        PastRange,  // whole, but past 64 bits
        Whole,
    };
    Kind kind = Kind::NoNumber;
    std::int64_t value = 0;  // when Whole
};

// The text carries an optional sign and no blanks around it.
WholeNumber ReadWholeNumber(std::string_view text);

}  // namespace rtl
