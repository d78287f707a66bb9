// Loose date reading with the program's settings.
#include "foundation/date_procs.h"

#include <gtest/gtest.h>

#include "platform/rtl/date_serial.h"

namespace {

double dateTime(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return rtl::combineDateTime(rtl::encodeDate(y, m, d), rtl::encodeTime(h, mi, s, ms));
}

// A two-digit year falls in the hundred years that start fifty years before this year.
int windowed(int twoDigits) {
    const int base = rtl::currentYear() - 50;
    const int year = base / 100 * 100 + twoDigits;
    return year < base ? year + 100 : year;
}

struct LooseCase {
    const char* text;
    double expected;
};

const LooseCase kLooseCases[] = {
    {"2020-5-7", dateTime(2020, 5, 7)},
    {"2020-05-07", dateTime(2020, 5, 7)},
    {"2020/05/07", dateTime(2020, 5, 7)},
    {"2020/5/7", dateTime(2020, 5, 7)},
    {"2020.5.7", dateTime(2020, 5, 7)},
    {"2020.05.07", dateTime(2020, 5, 7)},
    {" 2020-05-07 ", dateTime(2020, 5, 7)},
    {"20-05-07", dateTime(windowed(20), 5, 7)},
    {"20/5/7", dateTime(windowed(20), 5, 7)},
    {"99.12.31", dateTime(windowed(99), 12, 31)},
    {"2020-05-07 13:45:10.250", dateTime(2020, 5, 7, 13, 45, 10, 250)},
    {"2020/05/07 13:45", dateTime(2020, 5, 7, 13, 45)},
    {"2020.05.07 13:45:10.250", dateTime(2020, 5, 7, 13, 45, 10, 250)},
    {"13:45", dateTime(1899, 12, 30, 13, 45)},
    {"13:45:10", dateTime(1899, 12, 30, 13, 45, 10)},
    {"1899-12-31", 1},
    {"1899-12-30", 0},
    {"1899-12-30 00:00", 0},
    {"2020-13-01", 0},
    {"2020-02-30", 0},
    {"2021.2.29", 0},
    {"hello", 0},
    {"", 0},
    {"   ", 0},
    {"2020", 0},
    {"2020-05", 0},
    {"2020-05-07x", 0},
    {"2020-05/07", 0},
    {"2020-05-07 25:00", 0},
    {"2020-05-07 13:45:10.2500", 0},
    {"--", 0},
    {"2020-05-07T13:45:00", 0},
    {"二〇二〇年五月七日", 0},
    {"\xFF\xFE", 0},
    {"-1", 0},
    {"0x1F", 0},
    {"12:30:99", 0},
};

TEST(DateProcs, ParseDateLoose) {
    for (const LooseCase& c : kLooseCases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(ParseDateLoose(c.text), c.expected);
    }
}

// Dates before 1899-12-30 have negative serials whichever separator they use.
TEST(DateProcs, ParseDateLooseEarlyDatesAgreeAcrossSeparators) {
    const char* const texts[] = {"1800-01-01", "1800/01/01", "1800.01.01",
                                 "1800-1-1",   "1800/1/1",   "1800.1.1"};
    const double expected = rtl::encodeDate(1800, 1, 1);
    ASSERT_LT(expected, 0);
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDateLoose(text), expected);
    }
}

TEST(DateProcs, ParseDateLooseEarlyDateKeepsTimeConvention) {
    const double expected = dateTime(1899, 12, 29, 6);
    ASSERT_EQ(expected, -1.25);
    for (const char* text : {"1899-12-29 06:00", "1899/12/29 06:00", "1899.12.29 06:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDateLoose(text), expected);
    }
}

}  // namespace
