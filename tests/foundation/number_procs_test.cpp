// Rounding to decimals, half away from zero.
#include "foundation/number_procs.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    long double x;
    int n;
    double expected;
};

const RoundCase kRoundCases[] = {
    {2.5L, 0, 3},
    {-2.5L, 0, -3},
    {2.4999L, 0, 2},
    {-2.4999L, 0, -2},
    {-0.5L, 0, -1},
    {0.49L, 0, 0},
    {-0.49L, 0, 0},
    {0.0L, 0, 0},
    {3.14159L, 2, 3.14},
    {-3.14159L, 2, -3.14},
    {3.14159L, 4, 3.1416},
    {1.005L, 2, 1.01},
    {2.675L, 2, 2.68},
    {-2.675L, 2, -2.68},
    {0.07L, 2, 0.07},
    {123.456L, 2, 123.46},
    {1234.5678L, 3, 1234.568},
    {9.995L, 2, 10},
    {0.00001L, 4, 0},
    {7.5L, -1, 8},
    {7.4L, -3, 7},
    {1e15L + 0.5L, 0, 1e15 + 1},
    {42.0L, 5, 42},
};

TEST(NumberProcs, RoundDecimal) {
    for (const RoundCase& c : kRoundCases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.x)) + " to " + std::to_string(c.n));
        EXPECT_EQ(RoundDecimal(c.x, c.n), c.expected);
    }
}

TEST(NumberProcs, RoundDecimalNegativeZeroStaysZero) {
    EXPECT_EQ(RoundDecimal(-0.4L, 0), 0.0);
    EXPECT_EQ(RoundDecimal(-0.004L, 2), 0.0);
}

}  // namespace
