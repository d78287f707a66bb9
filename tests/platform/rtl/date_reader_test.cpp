// Reading date and time texts with the classic rules.
#include "platform/rtl/date_reader.h"

#include <gtest/gtest.h>

namespace {

constexpr int kThisYear = 2026;

enum class Settings { Chinese, Iso, Us, German, NoOrder };

rtl::FormatSettings settingsOf(Settings which) {
    rtl::FormatSettings fs = rtl::localeFormatSettings();
    if (which == Settings::Iso) {
        fs.ShortDateFormat = "yyyy-MM-dd";
        fs.DateSeparator = '-';
    } else if (which == Settings::Us) {
        fs.ShortDateFormat = "M/d/yyyy";
    } else if (which == Settings::German) {
        fs.ShortDateFormat = "dd.MM.yyyy";
        fs.DateSeparator = '.';
    } else if (which == Settings::NoOrder) {
        fs.ShortDateFormat = "#";
    }
    return fs;
}

struct ReadCase {
    Settings settings;
    const char* text;
    int y, m, d, h, mi, s, ms;
};

const ReadCase kReadCases[] = {
    // Chinese settings: year first, '/'.
    {Settings::Chinese, "2020/5/7", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020/05/07", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "  2020/5/7  ", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020 / 5 / 7", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020/5/7/", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020/2/29", 2020, 2, 29, 0, 0, 0, 0},
    {Settings::Chinese, "5/7", kThisYear, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "20/5/7", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "75/5/7", 2075, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "76/5/7", 1976, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "0/1/1", 2000, 1, 1, 0, 0, 0, 0},
    {Settings::Chinese, "020/5/7", 20, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "0020/5/7", 20, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020/5/7 13:45", 2020, 5, 7, 13, 45, 0, 0},
    {Settings::Chinese, "2020/5/7 13:45:10", 2020, 5, 7, 13, 45, 10, 0},
    {Settings::Chinese, "2020/5/7 13:45:10.250", 2020, 5, 7, 13, 45, 10, 250},
    {Settings::Chinese, "2020/5/7 13:45:10.25", 2020, 5, 7, 13, 45, 10, 25},
    {Settings::Chinese, "2020/5/7 1:2:3 ", 2020, 5, 7, 1, 2, 3, 0},
    {Settings::Chinese, "2020/5/7 1:30 PM", 2020, 5, 7, 13, 30, 0, 0},
    {Settings::Chinese, "2020/5/7 1:30pm", 2020, 5, 7, 13, 30, 0, 0},
    {Settings::Chinese, "2020/5/7 12:00 am", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Chinese, "2020/5/7 12:10 PM", 2020, 5, 7, 12, 10, 0, 0},
    {Settings::Chinese, "2020/5/7 下午 1:30", 2020, 5, 7, 13, 30, 0, 0},
    {Settings::Chinese, "2020/5/7 9:05 上午", 2020, 5, 7, 9, 5, 0, 0},
    {Settings::Chinese, "1800/1/1 6:00", 1800, 1, 1, 6, 0, 0, 0},
    {Settings::Chinese, "13:45", 1899, 12, 30, 13, 45, 0, 0},
    {Settings::Chinese, " 13:45:10.5 ", 1899, 12, 30, 13, 45, 10, 5},
    {Settings::Chinese, "AM 12:15", 1899, 12, 30, 0, 15, 0, 0},
    {Settings::Chinese, "13", 1899, 12, 30, 13, 0, 0, 0},
    // Year first with '-'.
    {Settings::Iso, "2020-05-07", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Iso, "2020-5-7 13:45:10.250", 2020, 5, 7, 13, 45, 10, 250},
    {Settings::Iso, "20-05-07", 2020, 5, 7, 0, 0, 0, 0},
    // Month first.
    {Settings::Us, "5/7/2020", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::Us, "12/31/99", 1999, 12, 31, 0, 0, 0, 0},
    {Settings::Us, "5/7", kThisYear, 5, 7, 0, 0, 0, 0},
    // Day first, '.' both between date fields and before milliseconds.
    {Settings::German, "7.5.2020", 2020, 5, 7, 0, 0, 0, 0},
    {Settings::German, "7.5", kThisYear, 5, 7, 0, 0, 0, 0},
    {Settings::German, "7.5.2020 13:45:10.250", 2020, 5, 7, 13, 45, 10, 250},
    // A format without y, m or d reads month first.
    {Settings::NoOrder, "5/7/2020", 2020, 5, 7, 0, 0, 0, 0},
};

struct BadCase {
    Settings settings;
    const char* text;
};

const BadCase kBadCases[] = {
    {Settings::Chinese, "2020/13/1"},
    {Settings::Chinese, "2021/2/29"},
    {Settings::Chinese, "2020/4/31"},
    {Settings::Chinese, "2020/0/1"},
    {Settings::Chinese, "20201/5/7"},
    {Settings::Chinese, "2020/5"},
    {Settings::Chinese, "2020-5-7"},
    {Settings::Chinese, "2020/5/7x"},
    {Settings::Chinese, "2020/5/7 13:45x"},
    {Settings::Chinese, "2020/5/7 13:"},
    {Settings::Chinese, "2020/5/7 13:45:10.2500"},
    {Settings::Chinese, "2020/5/7 13:45:10."},
    {Settings::Chinese, "2020/5/7T13:45"},
    {Settings::Chinese, "2020/5/7 0:30 PM"},
    {Settings::Chinese, "2020/5/7 13:00 PM"},
    {Settings::Chinese, "24:00"},
    {Settings::Chinese, "12:60"},
    {Settings::Chinese, "12:30:60"},
    {Settings::Chinese, ""},
    {Settings::Chinese, "   "},
    {Settings::Chinese, "abc"},
    {Settings::Chinese, "二〇二〇/5/7"},
    {Settings::Chinese, "-2020/5/7"},
    {Settings::Iso, "2020/05/07"},
    {Settings::Us, "31/12/2020"},
    {Settings::German, "31.4.2020"},
};

template <typename Case>
std::string traceOf(const Case& c) {
    return "settings " + std::to_string(static_cast<int>(c.settings)) + " text '" + c.text + "'";
}

TEST(DateReader, TryStrToDateTime) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(traceOf(c));
        double out = 12345;
        ASSERT_TRUE(rtl::tryStrToDateTime(c.text, settingsOf(c.settings), out, kThisYear));
        const double expected = rtl::combineDateTime(rtl::encodeDate(c.y, c.m, c.d),
                                                     rtl::encodeTime(c.h, c.mi, c.s, c.ms));
        EXPECT_EQ(out, expected);
    }
}

TEST(DateReader, TryStrToDateTimeFails) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(traceOf(c));
        double out = 12345;
        EXPECT_FALSE(rtl::tryStrToDateTime(c.text, settingsOf(c.settings), out, kThisYear));
        EXPECT_EQ(out, 12345);
    }
}

TEST(DateReader, DateBeforeEpochHasNegativeSerialWithForwardTime) {
    double out = 0;
    ASSERT_TRUE(
        rtl::tryStrToDateTime("1899/12/29 6:00", rtl::localeFormatSettings(), out, kThisYear));
    EXPECT_EQ(out, -1.25);
}

struct WindowCase {
    int thisYear;
    const char* year;
    int expected;
};

const WindowCase kWindowCases[] = {
    {2026, "20", 2020}, {2026, "75", 2075}, {2026, "76", 1976},   {2026, "00", 2000},
    {2000, "49", 2049}, {2000, "50", 1950}, {2000, "99", 1999},   {2050, "0", 2000},
    {2051, "0", 2100},  {2026, "999", 999}, {2026, "2099", 2099},
};

TEST(DateReader, TwoDigitYearWindowFollowsThisYear) {
    const rtl::FormatSettings fs = rtl::localeFormatSettings();
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(std::to_string(c.thisYear) + " " + c.year);
        double out;
        ASSERT_TRUE(rtl::tryStrToDateTime(std::string(c.year) + "/3/4", fs, out, c.thisYear));
        EXPECT_EQ(out, rtl::encodeDate(c.expected, 3, 4));
    }
}

TEST(DateReader, LeftOutYearIsThisYear) {
    const rtl::FormatSettings fs = rtl::localeFormatSettings();
    for (int year : {1999, 2026, 2031}) {
        SCOPED_TRACE(year);
        double out;
        ASSERT_TRUE(rtl::tryStrToDateTime("3/4", fs, out, year));
        EXPECT_EQ(out, rtl::encodeDate(year, 3, 4));
    }
}

struct PartCase {
    const char* text;
    bool dateOk;
    bool timeOk;
    bool bothOk;
};

const PartCase kPartCases[] = {
    {"2020/5/7", true, false, true}, {"2020/5/7 13:45", false, false, true},
    {"13:45", false, true, true},    {"1:30 下午", false, true, true},
    {"x", false, false, false},
};

TEST(DateReader, DateOrTimeAlone) {
    const rtl::FormatSettings fs = rtl::localeFormatSettings();
    for (const PartCase& c : kPartCases) {
        SCOPED_TRACE(c.text);
        double date = -7;
        double time = -7;
        EXPECT_EQ(rtl::tryStrToDate(c.text, fs, date, kThisYear), c.dateOk);
        EXPECT_EQ(rtl::tryStrToTime(c.text, fs, time), c.timeOk);
        double both;
        const bool bothOk = rtl::tryStrToDateTime(c.text, fs, both, kThisYear);
        if (c.dateOk) {
            EXPECT_EQ(date, both);
        }
        if (c.timeOk) {
            EXPECT_EQ(time, both);
        }
        EXPECT_EQ(bothOk, c.bothOk);
    }
}

}  // namespace
