// Date serials: days since 1899-12-30 plus the time of day as the fraction.
#include "platform/rtl/date_serial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

struct DateCase {
    int y, m, d;
    double serial;
};

const DateCase kDateCases[] = {
    {1899, 12, 30, 0},    {1899, 12, 31, 1},     {1900, 1, 1, 2},      {1899, 12, 29, -1},
    {1800, 1, 1, -36522}, {2020, 5, 7, 43958},   {2000, 2, 29, 36585}, {2000, 3, 1, 36586},
    {1900, 3, 1, 61},     {1600, 3, 1, -109511}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
    {1970, 1, 1, 25569},  {2026, 12, 31, 46387},
};

TEST(DateSerial, EncodeAndDecodeDate) {
    for (const DateCase& c : kDateCases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(rtl::encodeDate(c.y, c.m, c.d), c.serial);
        double out = -12345;
        EXPECT_TRUE(rtl::tryEncodeDate(c.y, c.m, c.d, out));
        EXPECT_EQ(out, c.serial);
        int y = 0, m = 0, d = 0;
        rtl::decodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateSerial, EveryDayOfSomeYearsRoundTrips) {
    for (int year : {1, 1600, 1899, 1900, 2000, 2024, 2100, 9999}) {
        double previous = rtl::encodeDate(year, 1, 1) - 1;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                double serial;
                if (!rtl::tryEncodeDate(year, m, d, serial)) continue;
                SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(m) + "-" +
                             std::to_string(d));
                EXPECT_EQ(serial, previous + 1);
                int y, mm, dd;
                rtl::decodeDate(serial, y, mm, dd);
                EXPECT_EQ(y * 10000 + mm * 100 + dd, year * 10000 + m * 100 + d);
                previous = serial;
            }
        }
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        EXPECT_EQ(previous - rtl::encodeDate(year, 1, 1) + 1, leap ? 366 : 365) << year;
    }
}

struct BadDateCase {
    int y, m, d;
};

const BadDateCase kBadDates[] = {
    {2019, 2, 29}, {1900, 2, 29}, {2020, 4, 31}, {2020, 13, 1}, {2020, 0, 1},
    {2020, 1, 0},  {2020, 1, 32}, {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1},
};

TEST(DateSerial, InvalidDates) {
    for (const BadDateCase& c : kBadDates) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        double out = 7;
        EXPECT_FALSE(rtl::tryEncodeDate(c.y, c.m, c.d, out));
        EXPECT_EQ(out, 7);
        EXPECT_THROW(rtl::encodeDate(c.y, c.m, c.d), rtl::ConvertError);
    }
}

struct TimeCase {
    int h, mi, s, ms;
    long long totalMs;
};

const TimeCase kTimeCases[] = {
    {0, 0, 0, 0, 0},
    {6, 0, 0, 0, 21'600'000},
    {12, 0, 0, 0, 43'200'000},
    {13, 45, 10, 250, 49'510'250},
    {23, 59, 59, 999, 86'399'999},
    {0, 0, 0, 1, 1},
};

TEST(DateSerial, EncodeAndDecodeTime) {
    for (const TimeCase& c : kTimeCases) {
        SCOPED_TRACE(c.totalMs);
        const double expected = static_cast<double>(c.totalMs) / 86'400'000.0;
        EXPECT_EQ(rtl::encodeTime(c.h, c.mi, c.s, c.ms), expected);
        int h, mi, s, ms;
        rtl::decodeTime(expected, h, mi, s, ms);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(mi, c.mi);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(ms, c.ms);
    }
}

TEST(DateSerial, InvalidTimes) {
    const TimeCase bad[] = {{24, 0, 0, 0, 0},   {0, 60, 0, 0, 0}, {0, 0, 60, 0, 0},
                            {0, 0, 0, 1000, 0}, {-1, 0, 0, 0, 0}, {0, 0, 0, -1, 0}};
    for (const TimeCase& c : bad) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.mi) + ":" + std::to_string(c.s) +
                     "." + std::to_string(c.ms));
        double out = 7;
        EXPECT_FALSE(rtl::tryEncodeTime(c.h, c.mi, c.s, c.ms, out));
        EXPECT_EQ(out, 7);
        EXPECT_THROW(rtl::encodeTime(c.h, c.mi, c.s, c.ms), rtl::ConvertError);
    }
}

// Every millisecond must come back as itself on a date far from the epoch,
// where a truncating decoder loses one now and then.
TEST(DateSerial, MillisecondsSurviveCombineAndDecode) {
    const double day = rtl::encodeDate(9999, 12, 31);
    for (int ms = 0; ms < 1000; ++ms) {
        const double serial = rtl::combineDateTime(day, rtl::encodeTime(23, 59, 59, ms));
        int h, mi, s, got;
        rtl::decodeTime(serial, h, mi, s, got);
        ASSERT_EQ(got, ms);
        ASSERT_EQ(s, 59);
    }
}

struct DecodeCase {
    const char* name;
    double serial;
    int y, m, d, h, mi, s, ms;
};

const DecodeCase kDecodeCases[] = {
    {"negative serial counts time forward", -1.25, 1899, 12, 29, 6, 0, 0, 0},
    {"between -1 and 0 is day 0", -0.5, 1899, 12, 30, 12, 0, 0, 0},
    {"1800 at 18:00", -36522.75, 1800, 1, 1, 18, 0, 0, 0},
    {"evening", 43958.75, 2020, 5, 7, 18, 0, 0, 0},
    {"rounds up to next day", 43958.9999999999, 2020, 5, 8, 0, 0, 0, 0},
    {"negative rounds up to next day", -1.9999999999, 1899, 12, 30, 0, 0, 0, 0},
    {"nearest millisecond", 49'510'249.6 / 86'400'000.0, 1899, 12, 30, 13, 45, 10, 250},
    {"below year 1", -693594, 0, 0, 0, 0, 0, 0, 0},
    {"above year 9999", 2958466, 0, 0, 0, 0, 0, 0, 0},
    {"huge", 1e300, 0, 0, 0, 0, 0, 0, 0},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0},
    {"infinite", -std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0, 0, 0},
};

TEST(DateSerial, DecodeEdges) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        int y = -1, m = -1, d = -1, h = -1, mi = -1, s = -1, ms = -1;
        rtl::decodeDate(c.serial, y, m, d);
        rtl::decodeTime(c.serial, h, mi, s, ms);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(mi, c.mi);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(ms, c.ms);
    }
}

// The range is checked at the 1/10,000 s a database keeps: rounding to whole milliseconds would
// carry the calendar's last instant past its end.
TEST(DateSerial, InRangeToTheLastTenThousandthOfASecond) {
    const double lastDay = rtl::encodeDate(9999, 12, 31);
    const double firstDay = rtl::encodeDate(1, 1, 1);
    const struct {
        const char* name;
        double serial;
        bool inRange;
    } cases[] = {
        {"the last instant", lastDay + 863999999.0 / 864000000, true},
        {"rounding to the next midnight", lastDay + 863999999.6 / 864000000, false},
        {"the day after", lastDay + 1, false},
        {"the first instant", firstDay, true},
        {"noon of the first day", firstDay - 0.5, true},
        {"the day before", firstDay - 1, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"infinite", std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::serialInRange(c.serial), c.inRange);
    }
}

struct CombineCase {
    const char* name;
    double date, time, expected;
};

const CombineCase kCombineCases[] = {
    {"positive", 43958, 0.75, 43958.75},
    {"day 0", 0, 0.25, 0.25},
    {"negative day subtracts", -1, 0.25, -1.25},
    {"1800", -36522, 0.5, -36522.5},
    {"date's own time is dropped", 43958.3, 0.5, 43958.5},
    {"time's own day is dropped", 43958, 5.25, 43958.25},
    {"negative day, midnight", -1, 0, -1},
};

TEST(DateSerial, CombineDateTime) {
    for (const CombineCase& c : kCombineCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::combineDateTime(c.date, c.time), c.expected);
    }
}

double localSerial(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return rtl::combineDateTime(
        rtl::encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        rtl::encodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0));
}

// The second of the clock now() reads: time() reads a coarser clock that can lag a tick behind,
// so near the turn of a second it would still name the second before.
std::time_t realtimeSecond() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

TEST(DateSerial, NowIsLocalTime) {
    const std::time_t before = realtimeSecond();
    const double now = rtl::now();
    const std::time_t after = realtimeSecond();
    EXPECT_GE(now, localSerial(before));
    EXPECT_LT(now, localSerial(after) + 1.0 / 86'400);
}

TEST(DateSerial, CurrentYearIsLocalYear) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const int year = rtl::currentYear();
    // A run across New Year's midnight may see either year.
    EXPECT_TRUE(year == local.tm_year + 1900 || year == local.tm_year + 1901) << year;
}

}  // namespace
