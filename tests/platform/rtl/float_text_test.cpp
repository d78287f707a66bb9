// Float and integer texts written and read with the classic rules.
#include "platform/rtl/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace {

using rtl::Extended;
using Limits = std::numeric_limits<Extended>;

// Each row pairs a value with the exact text floatToText must give. The round-trip test reuses the
// table but skips zero, NaN and the infinities.
struct WriteCase {
    Extended value;
    const char* text;
};

// The rows pin these rules: at most 15 significant digits, rounded half up; fixed notation while
// the decimal exponent is from -4 through 14, otherwise an "E" form with no "+" and no padding;
// "0" for negative zero; "NAN" whatever the sign. Rounding can carry the exponent across that
// limit. For example, 999999999999999.9 rounds to 1000000000000000, whose exponent is 15, so it
// prints as "1E15". A double operand such as 0.1 + 0.2, which is 0.30000000000000004, still prints
// as "0.3" at 15 digits.
const WriteCase kWriteCases[] = {
    {0, "0"},
    {-0.0L, "0"},
    {1, "1"},
    {-1, "-1"},
    {100, "100"},
    {0.1L, "0.1"},
    {0.1, "0.1"},
    {0.1 + 0.2, "0.3"},
    {1.5, "1.5"},
    {-2.5, "-2.5"},
    {123.456L, "123.456"},
    {1.0L / 3, "0.333333333333333"},
    {2.0L / 3, "0.666666666666667"},
    {-2.0L / 3, "-0.666666666666667"},
    // Fixed while the point lies at most 15 digits to the right of the first digit.
    {123456789012345, "123456789012345"},
    {1e14L, "100000000000000"},
    {1234567890123456, "1.23456789012346E15"},
    {1e15L, "1E15"},
    {-1e15L, "-1E15"},
    {999999999999999.9L, "1E15"},
    // Half up, not half to even: ...445 keeps its 5.
    {1234567890123445, "1.23456789012345E15"},
    // Rounded to 18 digits first (...344|49999 becomes ...344|500), then half up.
    {123456789012344.49999L, "123456789012345"},
    {9.9999999999999999L, "10"},
    // Fixed down to 0.0001 (point at -3), scientific below.
    {0.0001L, "0.0001"},
    {0.00012345L, "0.00012345"},
    {0.00009999999999999999L, "0.0001"},
    {0.00001L, "1E-5"},
    {-0.00001L, "-1E-5"},
    {9.99999999999999E-5L, "9.99999999999999E-5"},
    {1.5E-7L, "1.5E-7"},
    {-2.5E-7L, "-2.5E-7"},
    {-1e-20L, "-1E-20"},
    {1e100L, "1E100"},
    {1.23456789012345678e20L, "1.23456789012346E20"},
    {1e308 * 10.0L, "1E309"},
    {Limits::max(), "1.18973149535723E4932"},
    {Limits::denorm_min(), "3.64519953188247E-4951"},
    {Limits::quiet_NaN(), "NAN"},
    {-Limits::quiet_NaN(), "NAN"},
    {Limits::infinity(), "INF"},
    {-Limits::infinity(), "-INF"},
};

// SCOPED_TRACE tags each failure with the expected text, so the failing row can be found in the
// table.
TEST(FloatText, FloatToText) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::floatToText(c.value), c.text);
    }
}

// Texts in the written form read back to values that write the same text.
TEST(FloatText, CanonicalTextsRoundTrip) {
    // The table expects textToFloat to reject "INF" and "NAN", so only finite rows are read back
    // here. Zero rows are skipped as well.
    for (const WriteCase& c : kWriteCases) {
        if (!std::isfinite(c.value) || c.value == 0) continue;
        SCOPED_TRACE(c.text);
        // Reading a written text and writing the result again must give the same text. For
        // example, "1.23456789012346E15" reads as 1234567890123460 and writes back unchanged.
        EXPECT_EQ(rtl::floatToText(rtl::textToFloat(c.text)), c.text);
    }
}

// The shortest text is exact: it reads back to the same bits, and no shorter text would.
TEST(FloatText, ShortestDoubleTextReadsBackExactly) {
    // Unlike floatToText, these expected texts use up to 17 digits, a lowercase "e", a "+" on
    // positive exponents, and "-0" for negative zero. Each is the shortest text that
    // std::from_chars reads back to the same double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {3.141592653589793, "3.141592653589793"},
        {123456789012.3456, "123456789012.3456"},
        {7267498480917424.0, "7267498480917424"},
        {-2.686221661748289e-87, "-2.686221661748289e-87"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-0.0, "-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = rtl::shortestDoubleText(c.value);
        EXPECT_EQ(text, c.text);
        // back starts at 0. A text that fails to parse therefore compares unequal, except in the
        // zero row, where the sign check does the work.
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // The sign check is needed because -0.0 == 0.0 is true, so the equality below alone would
        // accept "0" for negative zero.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
        EXPECT_EQ(back, c.value);
    }
}

// Reading the text back gives the value to within half a unit of the 15th digit.
TEST(FloatText, ValuesRoundTripToFifteenDigits) {
    // A fixed seed makes all 20000 values the same on every run, so a failing value can be
    // reproduced.
    std::mt19937_64 random(20200507);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Exponents up to ±4900 times a mantissa in [1, 10) reach near both ends of the Extended
    // range. The write table shows that range running from about 3.6E-4951 to 1.19E4932.
    std::uniform_int_distribution<int> exponent(-4900, 4900);
    for (int i = 0; i < 20000; ++i) {
        // Odd iterations are negated so both signs are tested. The mantissa has only double
        // precision, but the power of ten is computed in Extended.
        const Extended value = (i % 2 ? -1 : 1) * static_cast<Extended>(mantissa(random)) *
                               std::pow(10.0L, static_cast<Extended>(exponent(random)));
        const std::string text = rtl::floatToText(value);
        SCOPED_TRACE(text);
        const Extended back = rtl::textToFloat(text);
        // Rounding to 15 significant digits moves the value by at most half a unit of the 15th
        // digit: 0.5e-14 relative to a leading 1, hence 5e-15 times |value|. For example,
        // 1.23456789012345678 becomes 1.23456789012346, an error of about 3.2e-15. ASSERT stops
        // the loop at the first failure instead of reporting thousands.
        ASSERT_LE(std::fabs(back - value), std::fabs(value) * 5e-15L);
        ASSERT_EQ(rtl::floatToText(back), text);
    }
}

// In rows where valid is false, value is unused.
struct ReadCase {
    const char* text;
    bool valid;
    Extended value;
};

// The valid rows accept an optional sign, digits on either side of an optional point (at least one
// digit), an exponent whose sign must be followed by digits, and spaces at both ends. Tabs,
// newlines, commas, hex, "inf" and "nan" are rejected. Overflow such as "1e5000" is invalid, but
// underflow such as "1e-5000" reads as 0. The long 0.333... row compares exactly with the
// compiler's own Extended literal.
const ReadCase kReadCases[] = {
    {"0", true, 0},
    {"1", true, 1},
    {"-1", true, -1},
    {"+1", true, 1},
    {"007", true, 7},
    {"1.5", true, 1.5},
    {"5.", true, 5},
    {".5", true, 0.5},
    {"-.5", true, -0.5},
    {"0.1", true, 0.1L},
    {"1e5", true, 1e5},
    {"1E5", true, 1e5},
    {"1e+5", true, 1e5},
    {"2.5e-3", true, 2.5e-3L},
    {" 12 ", true, 12},
    {"   -3.25E2   ", true, -325},
    {"1.5E-7", true, 1.5e-7L},
    {"0.333333333333333333333", true, 0.333333333333333333333L},
    {"1.18973149535723E4932", true, 1.18973149535723E4932L},
    {"0e99999", true, 0},
    {"1e-5000", true, 0},
    {"", false, 0},
    {" ", false, 0},
    {".", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"-.", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"1e-", false, 0},
    {"e5", false, 0},
    {".e5", false, 0},
    {"--1", false, 0},
    {"+-1", false, 0},
    {"- 1", false, 0},
    {"1,5", false, 0},
    {"1,000", false, 0},
    {"1.2.3", false, 0},
    {"1 2", false, 0},
    {"1e5.5", false, 0},
    {"1e 5", false, 0},
    {"0x10", false, 0},
    {"$10", false, 0},
    {"12a", false, 0},
    {"a12", false, 0},
    {"inf", false, 0},
    {"INF", false, 0},
    {"nan", false, 0},
    {"NAN", false, 0},
    {"\t1", false, 0},
    {"1\n", false, 0},
    {"1e5000", false, 0},
    {"-1e5000", false, 0},
};

TEST(FloatText, TextToFloat) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // out starts at 42 so the invalid rows can check that a failed tryTextToFloat leaves it
        // untouched.
        Extended out = 42;
        EXPECT_EQ(rtl::tryTextToFloat(c.text, out), c.valid);
        if (c.valid) {
            EXPECT_EQ(out, c.value);
            EXPECT_EQ(rtl::textToFloat(c.text), c.value);
        } else {
            EXPECT_EQ(out, 42);
            // textToFloat must throw rtl::ConvertError. Reaching ADD_FAILURE means nothing was
            // thrown, and an exception of any other type escapes the catch and fails the test.
            try {
                rtl::textToFloat(c.text);
                ADD_FAILURE() << "no error";
            } catch (const rtl::ConvertError& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("'") + c.text + "' is not a valid floating point value");
            }
        }
    }
}

// value is a long long so one struct serves both the 32-bit and the 64-bit tables.
struct IntCase {
    const char* text;
    bool valid;
    long long value;
};

// Leading spaces are accepted but trailing ones are not (" 12" passes, "12 " fails), and a tab is
// rejected. A sign may come before the "$", "0x", "0X", "x" or "X" prefix but not after it.
// Decimal text must fit the int range. Leading zeros in hex don't count toward its width, so
// "$000000000001" is 1.
const IntCase kInt32Cases[] = {
    {"0", true, 0},
    {"12", true, 12},
    {" 12", true, 12},
    {"+12", true, 12},
    {"-12", true, -12},
    {"007", true, 7},
    {"-0", true, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483648LL},
    {"$FF", true, 255},
    {"$ff", true, 255},
    {"0x1f", true, 31},
    {"0X1F", true, 31},
    {"x10", true, 16},
    {"X10", true, 16},
    {"-$10", true, -16},
    {" +0x10", true, 16},
    {"$000000000001", true, 1},
    {"$7FFFFFFF", true, 2147483647},
    // Hex uses all 32 bits and wraps into the negative range.
    {"$80000000", true, -2147483648LL},
    {"$FFFFFFFF", true, -1},
    {"-$FFFFFFFF", true, 1},
    {"", false, 0},
    {" ", false, 0},
    {"-", false, 0},
    {"12 ", false, 0},
    {"\t12", false, 0},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999", false, 0},
    {"$100000000", false, 0},
    {"$", false, 0},
    {"0x", false, 0},
    {"$-1", false, 0},
    {"0x-1", false, 0},
    {"$FG", false, 0},
    {"1.5", false, 0},
    {"1e3", false, 0},
    {"12a", false, 0},
    {"0a", false, 0},
    {"+-1", false, 0},
    {"- 1", false, 0},
    {"1,000", false, 0},
};

TEST(FloatText, TextToInteger) {
    for (const IntCase& c : kInt32Cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // out is an int; it widens to long long when compared with the table's value.
        int out = 42;
        EXPECT_EQ(rtl::tryTextToInteger(c.text, out), c.valid);
        if (c.valid) {
            EXPECT_EQ(out, c.value);
            EXPECT_EQ(rtl::textToInteger(c.text), c.value);
        } else {
            EXPECT_EQ(out, 42);
            try {
                rtl::textToInteger(c.text);
                ADD_FAILURE() << "no error";
            } catch (const rtl::ConvertError& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
}

// At 64 bits, "$FFFFFFFF" no longer wraps and reads as 4294967295. Sixteen hex digits wrap
// instead: "$8000000000000000" is the minimum and "0xFFFFFFFFFFFFFFFF" is -1. A seventeenth digit
// is rejected.
const IntCase kInt64Cases[] = {
    {"12", true, 12},
    {" -12", true, -12},
    {"2147483648", true, 2147483648LL},
    {"-2147483649", true, -2147483649LL},
    {"$FFFFFFFF", true, 4294967295LL},
    {"9223372036854775807", true, 9223372036854775807LL},
    {"-9223372036854775808", true, std::numeric_limits<long long>::min()},
    {"$7FFFFFFFFFFFFFFF", true, 9223372036854775807LL},
    {"$8000000000000000", true, std::numeric_limits<long long>::min()},
    {"0xFFFFFFFFFFFFFFFF", true, -1},
    {"9223372036854775808", false, 0},
    {"-9223372036854775809", false, 0},
    {"$10000000000000000", false, 0},
    {"12 ", false, 0},
    {"", false, 0},
};

TEST(FloatText, TextToInt64) {
    for (const IntCase& c : kInt64Cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        long long out = 42;
        EXPECT_EQ(rtl::tryTextToInt64(c.text, out), c.valid);
        if (c.valid) {
            EXPECT_EQ(out, c.value);
            EXPECT_EQ(rtl::textToInt64(c.text), c.value);
        } else {
            EXPECT_EQ(out, 42);
            try {
                rtl::textToInt64(c.text);
                ADD_FAILURE() << "no error";
            } catch (const rtl::ConvertError& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
}

// Integers written as decimal text read back as themselves at both widths' ends.
TEST(FloatText, IntegersRoundTrip) {
    const long long values[] = {0,
                                1,
                                -1,
                                2147483647,
                                -2147483648,
                                std::numeric_limits<long long>::max(),
                                std::numeric_limits<long long>::min()};
    for (long long v : values) {
        SCOPED_TRACE(v);
        // std::to_string writes plain decimal with a leading '-' and no blanks, which is a form
        // both readers accept.
        EXPECT_EQ(rtl::textToInt64(std::to_string(v)), v);
        // Values outside the int range would be rejected by textToInteger, as the 32-bit table
        // shows, so only the values that fit are read at that width.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            EXPECT_EQ(rtl::textToInteger(std::to_string(v)), v);
        }
    }
}

}  // namespace
