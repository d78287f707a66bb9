// Number texts read as whole numbers, exactly.
#include "platform/rtl/whole_number.h"

#include <gtest/gtest.h>

namespace {

using Kind = rtl::WholeNumber::Kind;

TEST(WholeNumber, ReadsWhatSqlReadsAsWholeAndRefusesFractions) {
    const struct {
        const char* text;
        Kind kind;
        std::int64_t value;
    } cases[] = {
        {"7", Kind::Whole, 7},
        {"+5", Kind::Whole, 5},
        {"-0", Kind::Whole, 0},
        {"1.0", Kind::Whole, 1},
        {"1.", Kind::Whole, 1},
        {"1e2", Kind::Whole, 100},
        {"1.5E+1", Kind::Whole, 15},
        {"1200e-2", Kind::Whole, 12},
        {"0e999999999999", Kind::Whole, 0},
        {"-9223372036854775808", Kind::Whole, INT64_MIN},
        {"9223372036854775807.000", Kind::Whole, INT64_MAX},
        {"1.5", Kind::Fraction, 0},
        {"-0.5", Kind::Fraction, 0},
        {".5", Kind::Fraction, 0},
        {"1e-2", Kind::Fraction, 0},
        {"123e-1", Kind::Fraction, 0},
        {"9223372036854775808", Kind::PastRange, 0},
        {"-9223372036854775809", Kind::PastRange, 0},
        {"1e19", Kind::PastRange, 0},
        {"1e999999999999999999", Kind::PastRange, 0},
        {"", Kind::NoNumber, 0},
        {".", Kind::NoNumber, 0},
        {"e5", Kind::NoNumber, 0},
        {"1e", Kind::NoNumber, 0},
        {"1.2.3", Kind::NoNumber, 0},
        {"inf", Kind::NoNumber, 0},
        {"0x10", Kind::NoNumber, 0},
        {"1 2", Kind::NoNumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const rtl::WholeNumber read = rtl::ReadWholeNumber(c.text);
        EXPECT_EQ(read.kind, c.kind);
        if (c.kind == Kind::Whole) {
            EXPECT_EQ(read.value, c.value);
        }
    }
}

}  // namespace
