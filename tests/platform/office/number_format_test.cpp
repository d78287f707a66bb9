// Displayed texts of cell values under number format codes, and the sheet calendar's days.
#include "platform/office/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/office/sheet_cell.h"
#include "platform/rtl/date_serial.h"

using office::CellType;
using office::FormatCellText;
using office::SheetDateCell;
using office::SheetDay;
using office::StoredCell;

namespace {

StoredCell number(double v) { return StoredCell{{CellType::Number, v, {}}, 0, SheetDay::Real}; }
StoredCell date(double serial) {
    return StoredCell{{CellType::DateTime, serial, {}}, 0, SheetDay::Real};
}
StoredCell text(std::string t) {
    return StoredCell{{CellType::Text, 0, std::move(t)}, 0, SheetDay::Real};
}

double day(int y, int m, int d) { return rtl::encodeDate(y, m, d); }
double at(int y, int m, int d, int h, int n, int s, int ms = 0) {
    return rtl::combineDateTime(rtl::encodeDate(y, m, d), rtl::encodeTime(h, n, s, ms));
}
double clock(int h, int n, int s, int ms = 0) { return rtl::encodeTime(h, n, s, ms); }

struct FormatCase {
    StoredCell cell;
    const char* code;
    const char* shown;
};

TEST(NumberFormat, ShowsValuesAsTheSpreadsheetDoes) {
    const FormatCase cases[] = {
        // General: 11 characters besides the sign, then scientific
        {number(0), "General", "0"},
        {number(1), "General", "1"},
        {number(-2.5), "General", "-2.5"},
        {number(0.1 + 0.2), "General", "0.3"},
        {number(1.0 / 3), "General", "0.333333333"},
        {number(-1.0 / 3), "General", "-0.333333333"},
        {number(1234567.891234), "General", "1234567.891"},
        {number(12345678901), "General", "12345678901"},
        {number(123456789012), "General", "1.23457E+11"},
        {number(0.0001234), "General", "0.0001234"},
        {number(0.00001234), "General", "1.234E-05"},
        {number(1e20), "General", "1E+20"},
        {number(99999999999.6), "General", "1E+11"},
        // fixed decimals: zeros stay, halves round up on 15 digits
        {number(0), "0.00", "0.00"},
        {number(3.14159), "0.00", "3.14"},
        {number(2.675), "0.00", "2.68"},
        {number(-1.005), "0.00", "-1.01"},
        {number(2.5), "0", "3"},
        {number(-0.4), "0", "-0"},
        {number(1.5), "0.0#", "1.5"},
        {number(1.234), "0.0#", "1.23"},
        {number(2), "0.0#", "2.0"},
        {number(0.5), "#.##", ".5"},
        {number(5), "#.##", "5."},
        {number(1.5), "0.?\?", "1.5 "},
        // no placeholder before the point: the whole part still shows, only a zero one is left out
        {number(12.5), ".00", "12.50"},
        {number(-3.25), ".00", "-3.25"},
        {number(0.5), ".00", ".50"},
        {number(0.999), ".00", "1.00"},
        {number(-0.999), ".00", "-1.00"},
        {number(12), ".##", "12."},
        {number(12.5), ".?", "12.5"},
        {number(12.5), "\"$\".00\"元\"", "$12.50元"},
        {number(-3.25), "0.00;(.00)", "(3.25)"},
        {number(12345), ".00E+00", "1.23E+04"},
        {number(0.5), ".00E+00", "5.00E-01"},
        // thousands, scaling, percent, scientific
        {number(1234567), "#,##0", "1,234,567"},
        {number(999), "#,##0", "999"},
        {number(0), "#,##0", "0"},
        {number(1234.5), "#,##0.00", "1,234.50"},
        {number(-1234.5), "#,##0.00", "-1,234.50"},
        {number(1234567), "#,##0,\"K\"", "1,235K"},
        {number(1234567), "0.0,,\"M\"", "1.2M"},
        {number(1234567), "#,##0.00,\"千\"", "1,234.57千"},
        {number(1234567), "0.00,,", "1.23"},
        {number(1234567), "000-0000", "123-4567"},
        {number(42), "00000", "00042"},
        {number(0.256), "0%", "26%"},
        {number(0.256), "0.00%", "25.60%"},
        {number(-0.05), "0.0%", "-5.0%"},
        {number(1.25), ".0%", "125.0%"},
        {number(-1.25), ".0%", "-125.0%"},
        {number(0.125), ".0%", "12.5%"},
        {number(1234567), ".00,", "1234.57"},
        {number(12345678), ".00,,", "12.35"},
        {number(12345), "0.00E+00", "1.23E+04"},
        {number(0.000123), "0.00E+00", "1.23E-04"},
        {number(9.999), "0.00E+00", "1.00E+01"},
        {number(12345), "##0.0E+0", "12.3E+3"},
        {number(1.5), "# ?/?", "1 1/2"},
        // digits after the slash are the denominator, its zeros included
        {number(0.25), "# ?\?/100", " 25/100"},
        {number(0.37), "?/10", "4/10"},
        {number(0.37), "# ?/20", " 7/20"},
        {number(1.3), "0 ?/50", "1 15/50"},
        {number(0.5), "?/101", "51/101"},
        {number(0.3), "0 ?/50", "0 15/50"},
        // literals around a fraction stay around it
        {number(-1.5), "# ?/?;(# ?/?)", "(1 1/2)"},
        {number(2.75), "\"约\"# ?/4\" 寸\"", "约2 3/4 寸"},
        // sections, literals, conditions
        {number(1000), "\"$\"#,##0", "$1,000"},
        {number(-1234.5), "\xC2\xA5#,##0.00;\xC2\xA5-#,##0.00", "\xC2\xA5-1,234.50"},
        {number(-5), "0;(0);\"零\"", "(5)"},
        {number(0), "0;(0);\"零\"", "零"},
        {number(7), "[Red]0.0_);[Blue]\\(0.0\\)", "7.0 "},
        {number(150), "[>=100]\"大\";\"小\"", "大"},
        {number(50), "[>=100]\"大\";\"小\"", "小"},
        // a section the conditions leave no positive number writes the sign itself
        {number(-5), "[>0]\"正\"0;\"负\"0", "负5"},
        {number(-5), "[>=100]0;[<0](0);0", "(5)"},
        {number(-5), "[<0]\"负\"0;0", "负5"},
        {number(-5), "[>=100]0;0", "-5"},
        {number(-5), "[>=100]0;[>=-10]0;0", "-5"},
        // blanks before and after a condition's number, and a '+' before it
        {number(50), "[> 100]0.0;0", "50"},
        {number(50), "[>= 100]0.0;0", "50"},
        {number(99), "[>=  100]0.0;0", "99"},
        {number(-3), "[< -5]\"负\"0;0", "-3"},
        {number(5), "[= 5]\"五\";0", "五"},
        {number(5), "[<> 5]0.0;0", "5"},
        {number(0), "[<> 5]0.0;0", "0.0"},
        {number(50), "[> 100 ]0.0;0", "50"},
        {number(50), "[>\t100]0.0;0", "50"},
        {number(50), "[>+100]0.0;0", "50"},
        {number(50), "[> 1e2]0.0;0", "50"},
        {number(12.5), "0.0\"元\"", "12.5元"},
        {number(3), "[$-804]0.00", "3.00"},
        {number(3), "[$\xE2\x82\xAC-407]0.00",
         "\xE2\x82\xAC"
         "3.00"},
        {number(12.5), "@", "12.5"},
        {number(5), "@\"元\"", "5"},
        {number(-2.5), "\"前\"@", "-2.5"},
        {number(1.5), "@@", "1.5"},
        // a last section with an '@' is the text's: a negative keeps the first section and its sign
        {number(-1.5), "0.00;@", "-1.50"},
        {text("abc"), "0;\"x\"@", "xabc"},
        // texts
        {text("abc"), "@", "abc"},
        {text("中文"), "0.00", "中文"},
        {text("x"), "0;0;0;\"前\"@", "前x"},
        // dates and times
        {date(day(2024, 1, 5)), "yyyy/m/d", "2024/1/5"},
        {date(day(2024, 1, 5)), "yyyy-mm-dd", "2024-01-05"},
        {date(day(2024, 1, 5)), "yy-mm-dd", "24-01-05"},
        {date(day(2024, 1, 5)), "yyyy\"年\"m\"月\"d\"日\"", "2024年1月5日"},
        {date(day(2024, 1, 5)), "d-mmm-yy", "5-1月-24"},
        {date(day(2024, 1, 5)), "mmmm", "一月"},
        {date(day(2024, 1, 5)), "dddd", "星期五"},
        {date(day(2024, 1, 5)), "ddd", "周五"},
        {date(day(2024, 1, 5)), "aaaa", "星期五"},
        {date(day(2024, 1, 5)), "aaa", "五"},
        {date(day(2024, 1, 7)), "yyyy\"年\"m\"月\"d\"日\" aaaa", "2024年1月7日 星期日"},
        {date(day(1800, 1, 1)), "yyyy-mm-dd", "1800-01-01"},
        {date(day(1899, 12, 30)), "yyyy-mm-dd", "1899-12-30"},
        {date(at(2024, 2, 29, 23, 59, 0)), "yyyy-mm-dd hh:mm", "2024-02-29 23:59"},
        {date(at(2024, 2, 29, 23, 59, 0)), "yyyy/m/d h:mm", "2024/2/29 23:59"},
        {date(clock(10, 30, 45)), "h:mm:ss", "10:30:45"},
        {date(clock(9, 5, 0)), "hh:mm", "09:05"},
        {date(clock(9, 5, 0)), "h:mm", "9:05"},
        {date(clock(15, 5, 0)), "h:mm AM/PM", "3:05 PM"},
        {date(clock(0, 5, 0)), "h:mm AM/PM", "12:05 AM"},
        {date(clock(9, 5, 0)), "上午/下午h\"时\"mm\"分\"", "上午9时05分"},
        {date(clock(10, 59, 59, 700)), "h:mm:ss", "11:00:00"},
        {date(clock(0, 1, 2, 500)), "mm:ss.0", "01:02.5"},
        {date(1.5), "[h]:mm:ss", "36:00:00"},
        {date(clock(1, 2, 3)), "[mm]:ss", "62:03"},
        // a date whose code shows no date
        {date(day(1800, 1, 1)), "General", "1800/1/1"},
        {date(at(2024, 3, 1, 8, 0, 0)), "General", "2024/3/1 8:00:00"},
        {date(clock(8, 0, 0)), "0.00", "8:00:00"},
        // booleans and errors show as such under any code
        {{{CellType::Boolean, 1, {}}, 0, SheetDay::Real}, "0.00", "TRUE"},
        {{{CellType::Boolean, 0, {}}, 0, SheetDay::Real}, "General", "FALSE"},
        {{{CellType::Error, 0, "#DIV/0!"}, 0, SheetDay::Real}, "0.00", "#DIV/0!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + std::to_string(c.cell.value.number) + " / " +
                     c.cell.value.text.str());
        EXPECT_EQ(FormatCellText(c.cell, c.code), c.shown);
    }
}

// Codes and values a hostile workbook may hold: each shows a sane text at once, never an
// exception, a search over 10^digits denominators or an integer that overflowed.
TEST(NumberFormat, HostileCodesAndExtremeValuesShowSaneTexts) {
    const std::string manyDigits = "# " + std::string(20, '?') + "/" + std::string(20, '?');
    const std::string nineDigits = "# " + std::string(9, '?') + "/" + std::string(9, '?');
    const std::string ones = "1" + std::string(300, '0');
    const struct {
        StoredCell cell;
        std::string code;
        std::string shown;
    } cases[] = {
        // a condition with no number compares with 0
        {number(5), "[>]0", "5"},
        {number(-5), "[>]0", "-5"},
        {number(0), "[<>]0.0", "0.0"},
        // the closest fraction, found in a few steps however many digits the code asks for
        {number(3.14159265358979), "# ?\?/??", "3 14/99"},
        {number(3.14159265358979), "# ??\?/???", "3 16/113"},
        {number(2.75), "?/?", "11/4"},
        {number(0.1), manyDigits, " 1/10"},
        {number(3.14159265358979), nineDigits, "3 192583/1360120"},
        {number(123456789012.5), "?/?", "246913578025/2"},
        // past 15 digits there is no fraction left: the digits show
        {number(1e300), "# ?/?", ones},
        {number(1e300), "?/?", ones},
        {number(-1e300), "# ?/?", "-" + ones},
        {number(1e20), "?/?", "1" + std::string(20, '0')},
        // a code that starts with its slash
        {number(0.5), "/?/?", "1/2"},
        {number(0.5), "/", "/"},
        // dates outside years 1 to 9999 are no dates
        {date(1e300), "yyyy-mm-dd hh:mm:ss", "########"},
        {date(-1e300), "yyyy-mm-dd", "########"},
        {date(1e300), "[h]:mm", "########"},
        {number(1e300), "yyyy/m/d", "########"},
        {date(day(9999, 12, 31)), "yyyy-mm-dd", "9999-12-31"},
        {date(day(1, 1, 1)), "yyyy-mm-dd", "0001-01-01"},
        // the last 1/10,000 s of the calendar has no next second to round up to
        {date(day(9999, 12, 31) + 863999999.0 / 864000000), "yyyy-mm-dd hh:mm:ss",
         "9999-12-31 23:59:59"},
        {date(day(9999, 12, 31) + 863999999.0 / 864000000), "yyyy-mm-dd hh:mm:ss.000",
         "9999-12-31 23:59:59.999"},
        {date(day(9999, 12, 30) + 863999999.0 / 864000000), "yyyy-mm-dd hh:mm:ss",
         "9999-12-31 00:00:00"},
        {date(day(1, 1, 1)), "yyyy-mm-dd hh:mm:ss", "0001-01-01 00:00:00"},
        // no value of a cell is infinite or NaN, and none becomes one by a percent
        {number(std::numeric_limits<double>::infinity()), "0.00", "#NUM!"},
        {number(std::nan("")), "General", "#NUM!"},
        {date(std::numeric_limits<double>::infinity()), "yyyy", "#NUM!"},
        {number(1e308), "0%", "#NUM!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " / " + std::to_string(c.cell.value.number));
        EXPECT_EQ(FormatCellText(c.cell, c.code), c.shown);
    }
}

// A subnormal double holds fewer digits than a spreadsheet prints: it shows the shortest digits
// that read back to it. Neither rim of the double overflows on its way to the digits.
TEST(NumberFormat, NumbersAtTheDoublesRimsShowTheirOwnDigits) {
    const FormatCase cases[] = {
        {number(5e-324), "General", "5E-324"},
        {number(-5e-324), "General", "-5E-324"},
        {number(1e-320), "General", "1E-320"},
        {number(4.9406564584124654e-322), "General", "4.94E-322"},
        {number(2.225073858507201e-308), "General", "2.2251E-308"},  // the largest subnormal
        {number(2.2250738585072014e-308), "General", "2.2251E-308"},
        {number(1.7976931348623157e308), "General", "1.7977E+308"},
        {number(9.999999e307), "General", "1E+308"},
        {number(5e-324), "0.00E+00", "5.00E-324"},
        {number(1e-320), "##0.0E+0", "10.0E-321"},
        {number(1.7976931348623157e308), "0.00E+00", "1.80E+308"},
        {number(9.999e307), "0.00E+00", "1.00E+308"},
        {number(5e-324), "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + std::to_string(c.cell.value.number));
        EXPECT_EQ(FormatCellText(c.cell, c.code), c.shown);
    }
}

// A cell holds at most 32,767 characters (UTF-16 units), and so does the text shown for it,
// however often its code repeats the cell's text: a character past the basic plane is never
// split.
TEST(NumberFormat, AShownTextIsAtMostACellsCharacters) {
    const std::string longest(32767, 'x');
    std::string chinese;
    for (int i = 0; i < 20000; ++i) chinese += "中";
    std::string smileys;
    for (int i = 0; i < 16384; ++i) smileys += "\xF0\x9F\x98\x80";
    const struct {
        const char* what;
        std::string text;
        std::string code;
        std::size_t units;
    } cases[] = {
        {"the longest text twice", longest, "@@", 32767},
        {"the longest text 255 times", longest, std::string(255, '@'), 32767},
        {"a literal after the text", longest, "@\"!\"", 32767},
        {"Chinese twice", chinese, "@@", 32767},
        {"smileys once", smileys, "@", 32766},
        {"a smiley past the last character", std::string(32766, 'x'), "@\"\xF0\x9F\x98\x80\"",
         32766},
        {"a literal to the last character", std::string(32766, 'x'), "@\"!\"@", 32767},
        {"a short text twice", "ab", "@@", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = FormatCellText(text(c.text), c.code);
        EXPECT_EQ(office::Utf16(shown).size(), c.units);
        EXPECT_EQ(shown.substr(0, 6), (c.text + c.text).substr(0, 6));
    }
}

// A date code shows a day when it has a year, a month or a day; "mm" after an hour is minutes.
TEST(NumberFormat, TellsDateCodesFromNumberCodes) {
    const struct {
        const char* code;
        bool isDate;
        bool showsDay;
    } cases[] = {
        {"General", false, false},
        {"0.00", false, false},
        {"0.00E+00", false, false},
        {"#,##0;[Red]-#,##0", false, false},
        {"\"yd\"0", false, false},
        {"\\d0", false, false},
        {"[Red]0", false, false},
        {"@", false, false},
        {"yyyy/m/d", true, true},
        {"h:mm", true, false},
        {"[h]:mm:ss", true, false},
        {"mm:ss", true, false},
        {"[$-804]yyyy\"年\"m\"月\"", true, true},
        {"上午/下午h\"时\"", true, false},
        {"d-mmm", true, true},
        {"hh:mm \"d\"", true, false},
        {"aaaa", true, true},
        {"[$-804]aaa", true, true},
        {"yyyy-mm-dd hh:mm", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(office::IsDateFormat(c.code), c.isDate);
        EXPECT_EQ(office::NumberFormat(c.code).showsDay(), c.showsDay);
    }
}

// General under its names in other languages shows as General; codes with parts the reader does
// not show as the spreadsheet does are told apart, so their cells can go by value instead.
TEST(NumberFormat, TellsGeneralAndCodesItCannotShow) {
    const struct {
        const char* code;
        bool general;
        bool faithful;
    } cases[] = {
        {"General", true, true},
        {"G/通用格式", true, true},
        {"G/標準", true, true},
        {"Standard", true, true},
        {"@", true, true},
        {"@\"元\"", true, true},
        {"@@", true, true},
        {"", true, true},
        {"0.00", false, true},
        {"G/通用格式\"元\"", false, true},
        {"[Red]0;[颜色10]-0", false, true},
        {"[>=100]0;0.0", false, true},
        {"[$-804]yyyy\"年\"mmmm", false, true},
        {"[$-409]0.00", false, true},
        {"[$\xE2\x82\xAC-407]0.00", false, true},
        {"[DBNum1][$-804]General", true, false},
        {"[DBNum2]0", false, false},
        {"[$-F800]dddd, mmmm dd, yyyy", false, false},
        {"[$-x-sysdate]dddd", false, false},
        {"[$-2010804]0", false, false},
        {"[$-409]mmmm d", false, false},
        {"[$-409]aaaa", false, false},
        {"yyyy/m/d aaaa", false, true},
        {"ggge\"年\"", false, false},
        {"[Purple]0", false, false},
        // a condition whose number cannot be read compares with nothing the sheet would
        {"[< - 5]0;0", false, false},
        {"[>abc]0", false, false},
        {"[>1e400]0", false, false},
        {"[>inf]0", false, false},
        {"[=>5]0", false, false},
        {"[><5]0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const office::NumberFormat format(c.code);
        EXPECT_EQ(format.isGeneral(), c.general);
        EXPECT_EQ(format.faithful(), c.faithful);
    }
    EXPECT_EQ(FormatCellText(number(0.1 + 0.2), "G/通用格式"), "0.3");
    EXPECT_EQ(FormatCellText(number(-2.5), "Standard"), "-2.5");
    EXPECT_EQ(FormatCellText(number(12.5), "G/通用格式\"元\""), "12.5元");
}

// [h], [mm] and [s] count the serial the sheet holds: the 1900 system's 1900-02-29 and the
// 1904 system's day 0 shift dates, not elapsed time.
TEST(NumberFormat, ElapsedTimesCountTheSheetsSerial) {
    const struct {
        double sheetSerial;
        bool date1904;
        const char* code;
        const char* shown;
    } cases[] = {
        {1.5, false, "[h]:mm:ss", "36:00:00"},
        {1.5, true, "[h]:mm:ss", "36:00:00"},
        {0.5, false, "[h]:mm", "12:00"},
        {0.5, true, "[h]:mm", "12:00"},
        {59.5, false, "[h]", "1428"},
        {60.5, false, "[h]", "1452"},
        {61.5, false, "[h]", "1476"},
        {1.5, false, "[mm]:ss", "2160:00"},
        {1.5, true, "[s]", "129600"},
        {45292.5, false, "[h]", "1087020"},
        {45292.5, true, "[h]", "1087020"},
        {1.5, false, "yyyy-mm-dd hh:mm", "1900-01-01 12:00"},
        {1.5, true, "yyyy-mm-dd hh:mm", "1904-01-02 12:00"},
        // a negative length of time: signed in the 1904 system, no day in the 1900 one
        {-0.5, true, "[h]:mm:ss", "-12:00:00"},
        {-1.25, true, "[mm]:ss", "-1800:00"},
        {-0.5, true, "[h]:mm;\"负\"[h]:mm", "负12:00"},
        {-0.5, false, "[h]:mm:ss", "########"},
        {-0.5, true, "hh:mm", "########"},
        {-1e300, true, "[h]:mm", "########"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + std::to_string(c.sheetSerial) +
                     (c.date1904 ? " (1904)" : ""));
        EXPECT_EQ(office::NumberFormat(c.code).text(SheetDateCell(c.sheetSerial, c.date1904, 0),
                                                    c.date1904),
                  c.shown);
    }
}

TEST(NumberFormat, BuiltinCodesAreTheChineseOnes) {
    EXPECT_EQ(office::BuiltinNumberFormat(0), "General");
    EXPECT_EQ(office::BuiltinNumberFormat(10), "0.00%");
    EXPECT_EQ(office::BuiltinNumberFormat(14), "yyyy/m/d");
    EXPECT_EQ(office::BuiltinNumberFormat(22), "yyyy/m/d h:mm");
    EXPECT_EQ(office::BuiltinNumberFormat(31), "yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(office::BuiltinNumberFormat(23), "");
}

// The 1900 date system counts a 1900-02-29 and shows a day 0; values take the real calendar.
TEST(SheetCalendar, SerialsBecomeRealDates) {
    const struct {
        double sheetSerial;
        bool date1904;
        double value;
        const char* shown;  // under yyyy-mm-dd hh:mm
    } cases[] = {
        {0, false, 0, "1900-01-00 00:00"},
        {0.5, false, 0.5, "1900-01-00 12:00"},
        {1, false, day(1900, 1, 1), "1900-01-01 00:00"},
        {59, false, day(1900, 2, 28), "1900-02-28 00:00"},
        {60, false, day(1900, 2, 28), "1900-02-29 00:00"},
        {61, false, day(1900, 3, 1), "1900-03-01 00:00"},
        {45292.75, false, at(2024, 1, 1, 18, 0, 0), "2024-01-01 18:00"},
        {0, true, day(1904, 1, 1), "1904-01-01 00:00"},
        {60, true, day(1904, 3, 1), "1904-03-01 00:00"},
        // negative serials are no day in either system: the value stays the sheet's serial
        {-1, false, -1, "########"},
        {-0.25, false, -0.25, "########"},
        {-1, true, -1, "########"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sheetSerial) + (c.date1904 ? " (1904)" : ""));
        const StoredCell cell = SheetDateCell(c.sheetSerial, c.date1904, 0);
        EXPECT_EQ(cell.value.type, CellType::DateTime);
        EXPECT_DOUBLE_EQ(cell.value.number, c.value);
        EXPECT_EQ(FormatCellText(cell, "yyyy-mm-dd hh:mm"), c.shown);
    }
}

}  // namespace
