// Formatting date serials with the classic pattern letters.
#include "platform/rtl/date_format.h"

#include <gtest/gtest.h>

#include "platform/rtl/date_reader.h"
#include "platform/rtl/date_serial.h"

namespace {

double at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return rtl::combineDateTime(rtl::encodeDate(y, m, d), rtl::encodeTime(h, mi, s, ms));
}

// A Thursday afternoon, a Thursday morning, its midnight and its noon.
const double kAfternoon = at(2020, 5, 7, 13, 45, 10, 250);
const double kMorning = at(2020, 5, 7, 9, 5, 3, 7);
const double kMidnight = at(2020, 5, 7);
const double kNoon = 43958.5;

enum class Settings { Chinese, Dashes, SelfNested };

rtl::FormatSettings settingsOf(Settings which) {
    rtl::FormatSettings fs = rtl::localeFormatSettings();
    if (which == Settings::Dashes) {
        fs.DateSeparator = '-';
        fs.TimeSeparator = '.';
    } else if (which == Settings::SelfNested) {
        fs.ShortDateFormat = "d.ddddd";
        fs.LongTimeFormat = "tt";
    }
    return fs;
}

struct FormatCase {
    const char* pattern;
    double serial;
    const char* text;
    Settings settings = Settings::Chinese;
};

const FormatCase kFormatCases[] = {
    {"yyyy-mm-dd", kAfternoon, "2020-05-07"},
    {"yyyy/m/d", kAfternoon, "2020/5/7"},
    {"y yy yyy yyyy", kAfternoon, "20 20 2020 2020"},
    {"yyyy yy", at(20, 3, 4), "0020 20"},
    {"YYYY-MM-DD", kAfternoon, "2020-05-07"},
    // A run is one character repeated, not one letter in either case.
    {"yY", at(2005, 1, 1), "0505"},
    {"Mm", kAfternoon, "55"},
    {"d dd", kMorning, "7 07"},
    {"ddd dddd", kAfternoon, "周四 星期四"},
    {"ddddd", kAfternoon, "2020/5/7"},
    {"dddddd", kAfternoon, "2020年5月7日"},
    {"ddddddddd", kAfternoon, "2020年5月7日"},
    {"m mm mmm mmmm mmmmm", kAfternoon, "5 05 5月 五月 五月"},
    {"mmm mmmm", at(2020, 12, 1), "12月 十二月"},
    {"aaa aaaa", kAfternoon, "周四 星期四"},
    {"gg e ee eee", kAfternoon, "公元 20 20 2020"},
    {"e ee", at(2005, 6, 1), "5 05"},
    {"e", at(2000, 1, 1), "0"},
    // m right after an h token is minutes; after anything else it is the month.
    {"hh:mm", kAfternoon, "13:45"},
    {"h:m", kMorning, "9:5"},
    {"hh mm", kMorning, "09 05"},
    {"hhmm", kAfternoon, "1345"},
    {"mmhh", kAfternoon, "0513"},
    {"mm/dd hh:mm", kAfternoon, "05/07 13:45"},
    {"hh:nn mm", kAfternoon, "13:45 05"},
    {"h:mmm", kAfternoon, "13:45"},
    {"h x m", kAfternoon, "13 x 5"},
    {"h'时'm", kAfternoon, "13时45"},
    // An unquoted non-ASCII character ends the run, as a double-byte one did.
    {"h时m", kAfternoon, "13时5"},
    {"n nn nnn s ss sss", kMorning, "5 05 05 3 03 03"},
    {"hhh", kMorning, "09"},
    {"z zz zzz zzzz", kMorning, "7 07 007 007"},
    {"hh:nn:ss.zzz", kAfternoon, "13:45:10.250"},
    {"t", kAfternoon, "13:45"},
    {"tt", kAfternoon, "13:45:10"},
    {"c", kAfternoon, "2020/5/7 13:45:10"},
    {"cc", kAfternoon, "2020/5/7 13:45:10"},
    {"c", kMidnight, "2020/5/7"},
    {"c", at(2020, 5, 7, 0, 0, 0, 500), "2020/5/7"},
    {"", kAfternoon, "2020/5/7 13:45:10"},
    {"", kNoon, "2020/5/7 12:00:00"},
    // 12-hour clock.
    {"h:nn am/pm", kAfternoon, "1:45 pm"},
    {"h:nn AM/PM", kMorning, "9:05 AM"},
    {"hh:nn Am/Pm", kAfternoon, "01:45 Pm"},
    {"h:nn a/p", kAfternoon, "1:45 p"},
    {"h:nn A/P", kMorning, "9:05 A"},
    {"h:nn ampm", kAfternoon, "1:45 下午"},
    {"h:nn AMPM", kMorning, "9:05 上午"},
    {"ampm h:nn", kAfternoon, "下午 1:45"},
    {"h am/pm", kMidnight, "12 am"},
    {"h am/pm", kNoon, "12 pm"},
    {"h:nn h am/pm", kAfternoon, "13:45 1 pm"},
    {"h a", kAfternoon, "13 a"},
    {"h 'am/pm'", kAfternoon, "13 am/pm"},
    {"h \"a\" am/pm", kAfternoon, "1 a pm"},
    {"am", kAfternoon, "a5"},
    // Separators come from the settings; literal text is copied.
    {"yyyy/mm/dd hh:nn", kAfternoon, "2020-05-07 13.45", Settings::Dashes},
    {"'yyyy' \"mm\"", kAfternoon, "yyyy mm"},
    {"\"it's\"", kAfternoon, "it's"},
    {"yyyy 'unclosed", kAfternoon, "2020 unclosed"},
    {"[yyyy] #", kAfternoon, "[2020] #"},
    {"yyyy年m月d日", kAfternoon, "2020年5月7日"},
    {"x", kAfternoon, "x"},
    // Formats expand one level only, even when they name themselves.
    {"ddddd", kAfternoon, "7.", Settings::SelfNested},
    {"c", kAfternoon, "7. ", Settings::SelfNested},
    // Serials before 1899-12-30 count the time forward from midnight.
    {"yyyy-mm-dd hh:nn dddd", -1.25, "1899-12-29 06:00 星期五"},
    {"yyyy-mm-dd hh:nn:ss.zzz dddd", 43958.9999999999, "2020-05-08 00:00:00.000 星期五"},
    {"yyyy-mm-dd hh:nn mmm ddd.", 1e10, "0000-00-00 00:00  ."},
};

TEST(DateFormat, FormatDateTime) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(std::string("\"") + c.pattern + "\"");
        EXPECT_EQ(rtl::formatDateTime(c.pattern, c.serial, settingsOf(c.settings)), c.text);
    }
}

struct WeekDayCase {
    double serial;
    const char* names;
};

const WeekDayCase kWeekDays[] = {
    {at(2020, 5, 3), "周日 星期日"},
    {at(2020, 5, 4), "周一 星期一"},
    {at(2020, 5, 5), "周二 星期二"},
    {at(2020, 5, 6), "周三 星期三"},
    {at(2020, 5, 8), "周五 星期五"},
    {at(2020, 5, 9), "周六 星期六"},
    {0, "周六 星期六"},
    {at(1, 1, 1), "周一 星期一"},
    {at(9999, 12, 31), "周五 星期五"},
    {at(1600, 2, 29, 23), "周二 星期二"},
};

TEST(DateFormat, DayNames) {
    for (const WeekDayCase& c : kWeekDays) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(rtl::formatDateTime("ddd dddd", c.serial, rtl::localeFormatSettings()), c.names);
    }
}

TEST(DateFormat, EveryMonthName) {
    const char* kShort[] = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                            "7月", "8月", "9月", "10月", "11月", "12月"};
    const char* kLong[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(rtl::formatDateTime("mmm|mmmm", at(2021, m, 15), rtl::localeFormatSettings()),
                  std::string(kShort[m - 1]) + "|" + kLong[m - 1]);
    }
}

struct DisplayCase {
    double serial;
    const char* text;
};

const DisplayCase kDisplayCases[] = {
    {kAfternoon, "2020-05-07 13:45:10.250"},
    {kNoon, "2020-05-07 12:00:00.000"},
    {0, "1899-12-30 00:00:00.000"},
    {-1.25, "1899-12-29 06:00:00.000"},
    {at(9999, 12, 31, 23, 59, 59, 999), "9999-12-31 23:59:59.999"},
    {at(1, 1, 1), "0001-01-01 00:00:00.000"},
};

TEST(DateFormat, DateTimeToText) {
    for (const DisplayCase& c : kDisplayCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::dateTimeToText(c.serial), c.text);
    }
}

// What "c" writes, the date reader reads back to the same serial.
TEST(DateFormat, ShortFormRoundTripsThroughTheReader) {
    const double serials[] = {
        kAfternoon - 0.25 / 86'400, kMorning - 0.007 / 86'400, kMidnight,
        at(1899, 12, 29, 6),        at(1, 1, 1, 23, 59, 59),   at(9999, 12, 31, 0, 0, 1)};
    const rtl::FormatSettings fs = rtl::localeFormatSettings();
    for (double serial : serials) {
        const std::string text = rtl::formatDateTime("c", serial, fs);
        SCOPED_TRACE(text);
        double back = -99999;
        ASSERT_TRUE(rtl::tryStrToDateTime(text, fs, back, 2020));
        EXPECT_EQ(rtl::dateTimeToText(back), rtl::dateTimeToText(serial));
    }
}

}  // namespace
