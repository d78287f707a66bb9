// The conversion rules, by target type, for database values and sheet texts.
#include "transfer/value_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/date_serial.h"
#include "support/scoped_locale.h"

namespace {

using fb::DataType;
using fb::Value;
using transfer::ConvertFieldValue;
using transfer::SourceCell;
using transfer::TargetField;

// A database field's cell: the flag marks a blob, and with no shown text the cell is not a sheet
// cell.
SourceCell field(Value v, bool blob = false) { return {std::move(v), blob, false, {}}; }
// A sheet cell holding a text, where what the sheet shows is that same text.
SourceCell sheet(std::string text) { return {Value::text(text), false, true, text}; }
// A sheet cell holding `value`, shown as `shown`.
SourceCell sheetValue(Value value, std::string shown) {
    return {std::move(value), false, true, std::move(shown)};
}
// A value from a fixed-length CHAR column, whose trailing padding the conversion drops.
SourceCell fixedChar(std::string text) {
    SourceCell cell = field(Value::text(std::move(text)));
    cell.fixedChar = true;
    return cell;
}

// What becomes of the row: applied, failed on a value that cannot be converted (the first
// detail is its reason), or failed on a required column left null.
enum class Row { Applied, Unconverted, RequiredNull };

// row defaults to Applied, so a case that converts cleanly gives only its value and an empty
// details.
struct Case {
    const char* what;
    SourceCell cell;
    TargetField target;
    Value expected;
    std::vector<std::string> details;
    Row row = Row::Applied;
};

// Each case also goes into one result kept from the case before, as a row writer keeps it:
// nothing of an earlier value, failure or detail may remain.
void expectCase(const transfer::Conversion& result, const Case& c) {
    // The streamed text shows the value that actually came out when it differs.
    EXPECT_EQ(result.value, c.expected) << result.value.toText();
    EXPECT_EQ(result.details, c.details);
    // ok holds for Applied only; a required null fails the row too, with its message in details.
    EXPECT_EQ(result.ok, c.row == Row::Applied);
    // unconverted carries the first detail only for an Unconverted row; a required-null row leaves
    // it empty.
    EXPECT_EQ(result.unconverted, c.row == Row::Unconverted ? c.details.at(0) : "");
}

// Each case also goes into one result kept from the case before, as a row writer keeps it:
// nothing of an earlier value, failure or detail may remain.
void runCases(const std::vector<Case>& cases) {
    // One Conversion kept across every case, so the three-argument overload must overwrite or
    // clear whatever the previous case left in it.
    transfer::Conversion kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectCase(ConvertFieldValue(c.cell, c.target), c);
        // Declared after the first check, so failures of the kept result show this trace and the
        // case's name, while failures of the fresh result show the name only.
        SCOPED_TRACE("into the kept result");
        ConvertFieldValue(c.cell, c.target, kept);
        expectCase(kept, c);
    }
}

// Each target is a column name, a type, whether the column is required, and a last flag that is
// true everywhere here. Only kRequired is required, so for the rest null and blanks give a null
// value with no detail.
const TargetField kNumber{"AMOUNT", DataType::Numeric, false, true};
const TargetField kInteger{"QTY", DataType::Integer, false, true};
const TargetField kFlag{"FLAG", DataType::Boolean, false, true};
const TargetField kText{"NAME", DataType::String, false, true};
const TargetField kMemo{"NOTE", DataType::Memo, false, true};
const TargetField kBinary{"DATA", DataType::Blob, false, true};
const TargetField kDate{"BORN", DataType::Date, false, true};
const TargetField kStamp{"AT", DataType::DateTime, false, true};
const TargetField kRequired{"CODE", DataType::Integer, true, true};

std::vector<Case> numberCases() {
    // A number text goes across as text, trimmed of surrounding blanks but otherwise untouched, so
    // "00" and "1e3" keep their form; a decimal comma is no number. Exact and float values keep
    // their kind, a boolean becomes 1, and into a boolean 0 gives false and the text "2" true. A
    // blob refuses a numeric target with a reason of its own.
    return {
        {"zero text", field(Value::text("0")), kNumber, Value::text("0"), {}},
        {"zero with decimals", field(Value::text("0.00")), kNumber, Value::text("0.00"), {}},
        {"zero with one decimal", field(Value::text(" 0.0 ")), kNumber, Value::text("0.0"), {}},
        {"leading zeros", field(Value::text("00")), kInteger, Value::text("00"), {}},
        {"a number", field(Value::text("12.5")), kNumber, Value::text("12.5"), {}},
        {"an exponent", field(Value::text("1e3")), kInteger, Value::text("1e3"), {}},
        {"no number",
         field(Value::text("abc")),
         kNumber,
         Value(),
         {"转换成数字出错,字段名:AMOUNT,字段值:abc"},
         Row::Unconverted},
        {"a decimal comma",
         field(Value::text("1,5")),
         kNumber,
         Value(),
         {"转换成数字出错,字段名:AMOUNT,字段值:1,5"},
         Row::Unconverted},
        {"blank text", field(Value::text("  ")), kNumber, Value(), {}},
        {"null", field(Value()), kNumber, Value(), {}},
        {"an exact number stays a value",
         field(Value::integer(0, -2)),
         kNumber,
         Value::integer(0, -2),
         {}},
        {"a float stays a value", field(Value::real(2.5)), kNumber, Value::real(2.5), {}},
        {"a boolean into a number", field(Value::boolean(true)), kInteger, Value::integer(1), {}},
        {"a number into a boolean", field(Value::integer(0)), kFlag, Value::boolean(false), {}},
        {"a boolean into a boolean", field(Value::boolean(true)), kFlag, Value::boolean(true), {}},
        {"a number text into a boolean", field(Value::text("2")), kFlag, Value::boolean(true), {}},
        {"a blob",
         field(Value::text("12"), true),
         kNumber,
         Value(),
         {"不能从BLOB类型转换成数定,字段名:AMOUNT"},
         Row::Unconverted},
        {"a sheet zero", sheet("0.00"), kNumber, Value::text("0.00"), {}},
        {"an empty sheet cell", sheet(""), kNumber, Value(), {}},
    };
}

TEST(ConvertFieldValue, Numbers) { runCases(numberCases()); }

// An integer column takes a number only when it holds it exactly: the server would round a
// fraction away and refuse a number past its range without naming the column. A float column
// takes finite numbers only.
TEST(ConvertFieldValue, IntegerColumnsTakeWholeNumbersOnly) {
    const TargetField smallint{"S", DataType::Smallint, false, true};
    const TargetField bigint{"B", DataType::Bigint, false, true};
    const TargetField real{"R", DataType::Double, false, true};
    // Builds the number-conversion message, naming the column and then the value's text.
    const auto refused = [](const char* column, const char* value) {
        return std::vector<std::string>{std::string("转换成数字出错,字段名:") + column +
                                        ",字段值:" + value};
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Whole values keep their form, so 2.0 stays a double and 300 at scale -2 stays a decimal. The
    // checks use the exact value: "1.0000000000000000001" is refused though a double would read it
    // as 1, and 2^63 is refused as text and as a double while -2^63 fits. The message quotes the
    // value, not the shown text: 1.5 shown as "2" is quoted as 1.5. A decimal column keeps a
    // fraction such as 1.005.
    runCases({
        {"a fraction's text", field(Value::text("1.5")), kInteger, Value(), refused("QTY", "1.5"),
         Row::Unconverted},
        {"minus a half", field(Value::text("-0.5")), kInteger, Value(), refused("QTY", "-0.5"),
         Row::Unconverted},
        {"a double fraction", field(Value::real(1.5)), kInteger, Value(), refused("QTY", "1.5"),
         Row::Unconverted},
        {"a decimal fraction", field(Value::integer(150, -2)), kInteger, Value(),
         refused("QTY", "1.50"), Row::Unconverted},
        {"a sheet fraction shown whole", sheetValue(Value::real(1.5), "2"), bigint, Value(),
         refused("B", "1.5"), Row::Unconverted},
        {"a whole double", field(Value::real(2)), kInteger, Value::real(2), {}},
        {"a whole decimal", field(Value::integer(300, -2)), kInteger, Value::integer(300, -2), {}},
        {"a whole text with decimals", field(Value::text("1.0")), kInteger, Value::text("1.0"), {}},
        {"a tiny fraction's text", field(Value::text("1.0000000000000000001")), bigint, Value(),
         refused("B", "1.0000000000000000001"), Row::Unconverted},
        {"the largest smallint", field(Value::text("32767")), smallint, Value::text("32767"), {}},
        {"past the largest smallint", field(Value::integer(32768)), smallint, Value(),
         refused("S", "32768"), Row::Unconverted},
        {"the smallest bigint",
         field(Value::text("-9223372036854775808")),
         bigint,
         Value::text("-9223372036854775808"),
         {}},
        {"past the largest bigint", field(Value::text("9223372036854775808")), bigint, Value(),
         refused("B", "9223372036854775808"), Row::Unconverted},
        {"2^63 as a double", field(Value::real(9223372036854775808.0)), bigint, Value(),
         refused("B", "9223372036854775808"), Row::Unconverted},
        {"a fraction into a decimal column",
         field(Value::text("1.005")),
         kNumber,
         Value::text("1.005"),
         {}},
        {"inf's text into a double", field(Value::text("inf")), real, Value(), refused("R", "inf"),
         Row::Unconverted},
        {"nan's text into a double", sheet("nan"), real, Value(), refused("R", "nan"),
         Row::Unconverted},
        {"an infinite double", field(Value::real(-inf)), real, Value(), refused("R", "-inf"),
         Row::Unconverted},
        {"a NaN double into a decimal", field(Value::real(std::nan(""))), kNumber, Value(),
         refused("AMOUNT", "nan"), Row::Unconverted},
    });
}

TEST(ConvertFieldValue, BooleansTakeTheWorkbooksWordsInAnyCase) {
    // TRUE and FALSE are read in any case after trimming, and a number text such as "0" still
    // reads as a boolean. Any other word, even one that begins with true, fails with the number
    // message, and TRUE is no number for an integer column.
    runCases({
        {"a sheet TRUE", sheet("TRUE"), kFlag, Value::boolean(true), {}},
        {"a sheet FALSE", sheet("FALSE"), kFlag, Value::boolean(false), {}},
        {"a text true", field(Value::text("true")), kFlag, Value::boolean(true), {}},
        {"a text False with blanks",
         field(Value::text(" False ")),
         kFlag,
         Value::boolean(false),
         {}},
        {"a sheet number", sheet("0"), kFlag, Value::boolean(false), {}},
        {"another word",
         sheet("yes"),
         kFlag,
         Value(),
         {"转换成数字出错,字段名:FLAG,字段值:yes"},
         Row::Unconverted},
        {"a word that starts like one",
         sheet("truer"),
         kFlag,
         Value(),
         {"转换成数字出错,字段名:FLAG,字段值:truer"},
         Row::Unconverted},
        {"TRUE is no number",
         sheet("TRUE"),
         kInteger,
         Value(),
         {"转换成数字出错,字段名:QTY,字段值:TRUE"},
         Row::Unconverted},
    });
}

TEST(ConvertFieldValue, NumbersReadTheSameUnderEveryLocale) {
    // Locales the machine cannot switch to are skipped; in every active one the same cases must
    // pass, so a decimal comma stays refused and "12.5" still reads with its point.
    for (const char* locale : testing_support::kTestLocales) {
        testing_support::ScopedLocale scoped(locale);
        if (!scoped.active()) continue;
        SCOPED_TRACE(locale);
        runCases(numberCases());
    }
}

TEST(ConvertFieldValue, TextsAndBlobs) {
    // Field and sheet texts keep every blank. A CHAR value loses only its trailing padding, so all
    // blanks give an empty text rather than null, into a blob as well. Other values are written as
    // text: 1250 at scale -2 is "12.50", a date is year-month-day, and a time keeps four decimals
    // of seconds, 45296.7891 s of a day printing as 12:34:56.7891. An empty sheet text and an
    // empty text into a blob become null, though blanks into a blob stay.
    runCases({
        {"a field's text goes exactly",
         field(Value::text("  ab ")),
         kText,
         Value::text("  ab "),
         {}},
        {"a sheet text too", sheet(" ab "), kText, Value::text(" ab "), {}},
        {"a CHAR loses its padding only", fixedChar(" x  "), kText, Value::text(" x"), {}},
        {"a CHAR of blanks", fixedChar("    "), kText, Value::text(""), {}},
        {"a CHAR into a blob", fixedChar(" x  "), kBinary, Value::text(" x"), {}},
        {"a blob's text is whole",
         field(Value::text(" long "), true),
         kMemo,
         Value::text(" long "),
         {}},
        {"a number into text", field(Value::integer(1250, -2)), kText, Value::text("12.50"), {}},
        {"a date into text",
         field(Value::date(rtl::encodeDate(2024, 2, 29))),
         kText,
         Value::text("2024-02-29"),
         {}},
        {"a time into text keeps its 1/10,000 s",
         field(Value::time((12 * 3600 + 34 * 60 + 56.7891) / 86400)),
         kText,
         Value::text("12:34:56.7891"),
         {}},
        {"an empty sheet text is null", sheet(""), kText, Value(), {}},
        {"a blob into a blob",
         field(Value::text(std::string("\0\1", 2)), true),
         kBinary,
         Value::text(std::string("\0\1", 2)),
         {}},
        {"a text into a blob", field(Value::text(" x ")), kBinary, Value::text(" x "), {}},
        {"blanks into a blob", field(Value::text(" ")), kBinary, Value::text(" "), {}},
        {"an empty text into a blob", field(Value::text("")), kBinary, Value(), {}},
    });
}

TEST(ConvertFieldValue, DatesGoAcrossAsValues) {
    const double dayZero = rtl::encodeDate(1899, 12, 30);
    const double early = rtl::encodeDate(1800, 1, 1);
    const double stamp = rtl::combineDateTime(rtl::encodeDate(2023, 5, 6),
                                              rtl::encodeTime(7, 8, 9, 10));
    // Date and time-stamp values pass through with their own kind, the 1800 date included, while a
    // text, dashed or slashed, and a sheet date cell arrive as a date-time of that day. An empty
    // text is null, and a text with no date fails with the time message quoting it.
    runCases({
        {"1899-12-30", field(Value::date(dayZero)), kDate, Value::date(dayZero), {}},
        {"1800-01-01", field(Value::date(early)), kDate, Value::date(early), {}},
        {"a time stamp", field(Value::dateTime(stamp)), kStamp, Value::dateTime(stamp), {}},
        {"a date text",
         field(Value::text("2023-05-06")),
         kDate,
         Value::dateTime(rtl::encodeDate(2023, 5, 6)),
         {}},
        {"a slashed text",
         field(Value::text("2023/5/6")),
         kDate,
         Value::dateTime(rtl::encodeDate(2023, 5, 6)),
         {}},
        {"an empty text", field(Value::text("")), kDate, Value(), {}},
        {"no date",
         field(Value::text("soon")),
         kDate,
         Value(),
         {"转换成时间出错,字段名:BORN,字段值:soon"},
         Row::Unconverted},
        {"no date in a sheet",
         sheet("下周"),
         kDate,
         Value(),
         {"转换成时间出错,字段名:BORN,字段值:下周"},
         Row::Unconverted},
        {"a sheet date cell",
         sheetValue(Value::date(early), "1800/1/1"),
         kDate,
         Value::dateTime(early),
         {}},
    });
}

TEST(ConvertFieldValue, SheetNumbersGoAcrossByTheirExactValue) {
    const TargetField bigint{"BIG", DataType::Bigint, false, true};
    const TargetField real{"R", DataType::Double, false, true};
    // A sheet number converts from the value it holds, not from what the sheet shows:
    // 123456789012.3456 shown as "1.23457E+11" reaches a decimal column as all its digits, and pi
    // goes into text as 3.141592653589793, not 3.141592654. 7267498480917424 is below 2^53, so the
    // double holds it exactly and the bigint gets those digits. Blanks and a tab into text or memo
    // stay, yet a blank into a number is null.
    runCases({
        {"a decimal keeps its digits",
         sheetValue(Value::real(123456789012.3456), "1.23457E+11"),
         kNumber,
         Value::text("123456789012.3456"),
         {}},
        {"a big integer",
         sheetValue(Value::real(7267498480917424), "7.2675E+15"),
         bigint,
         Value::text("7267498480917424"),
         {}},
        {"a double stays a double",
         sheetValue(Value::real(-2.686221661748289E-87), "-2.68622E-87"),
         real,
         Value::real(-2.686221661748289E-87),
         {}},
        {"a number into text",
         sheetValue(Value::real(3.141592653589793), "3.141592654"),
         kText,
         Value::text("3.141592653589793"),
         {}},
        {"a number into a boolean", sheetValue(Value::real(0.5), "1"), kFlag,
         Value::boolean(true), {}},
        {"blanks into text stay", sheet("   "), kText, Value::text("   "), {}},
        {"a tab into a memo stays", sheet("\t"), kMemo, Value::text("\t"), {}},
        {"blanks into a number are empty", sheet(" "), kNumber, Value(), {}},
        {"a text that is no number quotes what the sheet shows",
         sheetValue(Value::text("12x"), "12x"),
         kNumber,
         Value(),
         {"转换成数字出错,字段名:AMOUNT,字段值:12x"},
         Row::Unconverted},
    });
}

TEST(ConvertFieldValue, DatesOutsideTheCalendarFailTheirRow) {
    const double stamp = rtl::encodeDate(2024, 1, 1);
    // Dates beyond the calendar fail with the time message quoting the value, never the sheet's
    // "########". The 2^32 case quotes 4295012588, which is 4294967296 past the serial of
    // 2024-01-01, so that serial is 45292. One day past 9999-12-31 quotes 2958466, so the last
    // day, 2958465, still converts. A sheet time of 0.5 goes across as the date-time 0.5.
    runCases({
        {"a sheet date of 1e300",
         sheetValue(Value::dateTime(1e300), "########"),
         kDate,
         Value(),
         {"转换成时间出错,字段名:BORN,字段值:1e+300"},
         Row::Unconverted},
        {"a sheet date of -1e300",
         sheetValue(Value::dateTime(-1e300), "########"),
         kStamp,
         Value(),
         {"转换成时间出错,字段名:AT,字段值:-1e+300"},
         Row::Unconverted},
        {"a sheet date 2^32 days after 2024-01-01",
         sheetValue(Value::date(4294967296.0 + stamp), "########"),
         kDate,
         Value(),
         {"转换成时间出错,字段名:BORN,字段值:4295012588"},
         Row::Unconverted},
        {"a field's date past 9999",
         field(Value::date(rtl::encodeDate(9999, 12, 31) + 1)),
         kDate,
         Value(),
         {"转换成时间出错,字段名:BORN,字段值:2958466"},
         Row::Unconverted},
        {"the last day", field(Value::date(rtl::encodeDate(9999, 12, 31))), kDate,
         Value::date(rtl::encodeDate(9999, 12, 31)), {}},
        {"a sheet time of day",
         sheetValue(Value::time(0.5), "12:00:00"),
         kStamp,
         Value::dateTime(0.5),
         {}},
    });
}

TEST(ConvertFieldValue, RequiredColumnsRefuseNull) {
    // Null and blanks into a required column fail the row with the required-column message, while
    // a text that is no number fails first with its conversion reason; a real value is kept as it
    // is.
    runCases({
        {"null", field(Value()), kRequired, Value(), {"字段CODE不能为空!"}, Row::RequiredNull},
        {"blanks",
         field(Value::text("  ")),
         kRequired,
         Value(),
         {"字段CODE不能为空!"},
         Row::RequiredNull},
        {"no number has its own reason",
         field(Value::text("x")),
         kRequired,
         Value(),
         {"转换成数字出错,字段名:CODE,字段值:x"},
         Row::Unconverted},
        {"a value", field(Value::integer(5)), kRequired, Value::integer(5), {}},
    });
}

}  // namespace
