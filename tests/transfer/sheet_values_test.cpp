// A sheet's cells reach a Firebird table exactly as the same literals inserted through SQL:
// numbers by their value whatever their format shows, texts with their blanks, dates by their
// serial; a fraction into an integer column and a date on no day of the calendar fail their
// row. The table is written by other programs (openpyxl's .xlsx, xlwt's .xls; see
// make_value_sheets.py), in the 1900 and the 1904 date systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/office/workbook.h"
#include "platform/office/workbook_export.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/float_text.h"
#include "support/script_files.h"
#include "support/temp_database.h"
#include "transfer/transfer_engine.h"
#include "transfer/transfer_lists.h"
#include "transfer/workbook_sheet.h"
#include "transfer_fixture.h"

namespace {

using testing_support::TempDatabase;
using transfer_testing::RecordingHost;
using transfer_testing::Rows;

const char* const kColumns[] = {"ID", "BIG", "AMT", "DBL", "TXT", "DT", "D", "SI", "I", "T"};
const char* const kTable =
    "(id integer not null primary key, big bigint, amt numeric(18,4), dbl double precision,"
    " txt varchar(100), dt timestamp, d date, si smallint, i integer, t time)";
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// One sheet row: its id, the column its value goes to, the value as the sheet holds it, and
// the SQL literal that must arrive, or "" when the row must fail with `refusal`.
struct Case {
    const char* what;
    const char* column;
    char kind;  // 'n' a number, 'd' a date serial, 's' a text
    const char* format;
    std::string value;
    const char* literal;
    const char* refusal = "";
};

// 9999-12-31 23:59:59.9999 and 23:59:59.9999 as serials: the last 1/10,000 s Firebird keeps.
const std::string kLastInstant =
    rtl::shortestDoubleText(rtl::encodeDate(9999, 12, 31) + 863999999.0 / 864000000.0);
const std::string kLastTime = rtl::shortestDoubleText(863999999.0 / 864000000.0);

const std::vector<Case>& cases1900() {
    static const std::vector<Case> all = {
        {"a decimal in General", "AMT", 'n', "", "123456789012.3456", "123456789012.3456"},
        {"a decimal rounds as decimal", "AMT", 'n', "", "1.00005", "1.00005"},
        {"a half under format 0", "AMT", 'n', "0", "2.5", "2.5"},
        {"a decimal under 15 places", "AMT", 'n', "0.000000000000000", "0.145", "0.145"},
        {"a big integer in General", "BIG", 'n', "", "7267498480917424", "7267498480917424"},
        {"a big integer under format 0", "BIG", 'n', "0", "7267498480917424", "7267498480917424"},
        {"2^53", "BIG", 'n', "", "9007199254740992", "9007199254740992"},
        {"the last double under 2^63", "BIG", 'n', "", "9223372036854774784",
         "9223372036854774784"},
        {"-2^63", "BIG", 'n', "", "-9223372036854775808", "-9223372036854775808"},
        {"a line break of CR LF", "TXT", 's', "", "a\r\nb",
         "'a' || ascii_char(13) || ascii_char(10) || 'b'"},
        {"pi", "DBL", 'n', "", "3.141592653589793", "3.141592653589793"},
        {"pi under 15 places", "DBL", 'n', "0.000000000000000", "3.141592653589793",
         "3.141592653589793"},
        {"a tiny negative", "DBL", 'n', "", "-2.686221661748289E-87", "-2.686221661748289E-87"},
        // openpyxl writes 16 significant digits, and the server reads no small literal of many
        // digits: doubles near the limits that both keep.
        {"near the largest double", "DBL", 'n', "", "-1.797693134862315e308",
         "-1.797693134862315e308"},
        {"near the smallest literal", "DBL", 'n', "", "2.5e-300", "2.5e-300"},
        {"a sum's double into text", "TXT", 'n', "", "0.7999999999999999", "'0.7999999999999999'"},
        {"one blank", "TXT", 's', "", " ", "' '"},
        {"three blanks", "TXT", 's', "", "   ", "'   '"},
        {"a tab", "TXT", 's', "", "\t", "ascii_char(9)"},
        {"a text with blanks around", "TXT", 's', "", " 甲 乙 ", "' 甲 乙 '"},
        {"a date", "D", 'd', "yyyy-mm-dd", "45292", "date '2024-01-01'"},
        // A text column takes what the sheet shows under a format of the cell's own; under
        // General, or a format the reader cannot show as the sheet does, the exact value.
        {"a date into text", "TXT", 'd', "yyyy/m/d", "45292", "'2024/1/1'"},
        {"a postal code into text", "TXT", 'n', "000000", "10020", "'010020'"},
        {"a postal code into an integer", "I", 'n', "000000", "10020", "10020"},
        {"a percent into text", "TXT", 'n', "0%", "0.1", "'10%'"},
        {"millions into text", "TXT", 'n', "0.0,,\"M\"", "1234567", "'1.2M'"},
        {"no digit placeholder before the point into text", "TXT", 'n', ".00", "-12.5", "'-12.50'"},
        {"a condition with blanks into text", "TXT", 'n', "[> 100]0.0;0", "50", "'50'"},
        {"millions into a decimal", "AMT", 'n', "0.0,,\"M\"", "1234567", "1234567"},
        {"a percent into a decimal", "AMT", 'n', "0%", "0.1", "0.1"},
        // A number under a format that shows no date is none, whatever its digits would read as;
        // in General they read as the lenient reader reads a text (1.5 as January 5th).
        {"a percent into a date", "D", 'n', "0%", "1.5", "", "转换成时间出错,字段名:D,字段值:150%"},
        {"two places into a time stamp", "DT", 'n', "0.00", "12.3", "",
         "转换成时间出错,字段名:DT,字段值:12.30"},
        {"one place into a date", "D", 'n', "0.0", "10.05", "",
         "转换成时间出错,字段名:D,字段值:10.1"},
        {"a number in red into a time", "T", 'n', "[Red]0.00", "5", "",
         "转换成时间出错,字段名:T,字段值:5.00"},
        {"a number its format hides into a date", "D", 'n', ";;;", "5", "null"},
        {"a number in General into a date", "D", 'n', "", "1.5",
         "cast(extract(year from current_date) || '-01-05' as date)"},
        // A number shown as a whole date (year, month and day, a common way to type dates) is
        // that date, read from what the sheet shows as a text cell holding it is read; a time
        // column takes no day. What the reader would take as a day of this year ("12-30") or
        // as an hour ("5") is no date.
        {"a number shown as a date into a date", "D", 'n', "0000-00-00", "20240105",
         "date '2024-01-05'"},
        {"a number shown as a date into a time stamp", "DT", 'n', "0000-00-00", "20240105",
         "timestamp '2024-01-05 00:00:00'"},
        {"a number shown with slashes into a date", "D", 'n', "0000\"/\"00\"/\"00", "20240105",
         "date '2024-01-05'"},
        {"a number shown with points into a date", "D", 'n', "0000\\.00\\.00", "20240105",
         "date '2024-01-05'"},
        {"a two-digit year shown into a date", "D", 'n', "00-00-00", "240105", "date '2024-01-05'"},
        {"a day and time shown into a time stamp", "DT", 'n', "0000-00-00 00\\:00", "202401051230",
         "timestamp '2024-01-05 12:30:00'"},
        {"the first day shown by a number", "D", 'n', "0000-00-00", "10101", "date '0001-01-01'"},
        {"the last day shown by a number", "D", 'n', "0000-00-00", "99991231",
         "date '9999-12-31'"},
        {"a day past the calendar shown by a number", "D", 'n', "0000-00-00", "100000101", "",
         "转换成时间出错,字段名:D,字段值:10000-01-01"},
        {"a number shown as a date into a time", "T", 'n', "0000-00-00", "20240105", "",
         "转换成时间出错,字段名:T,字段值:2024-01-05"},
        {"a number shown day first into a date", "D", 'n', "00-00-0000", "5012024", "",
         "转换成时间出错,字段名:D,字段值:05-01-2024"},
        {"a number shown as no day into a date", "D", 'n', "0000-00-00", "20241305", "",
         "转换成时间出错,字段名:D,字段值:2024-13-05"},
        {"a negative shown as a date into a date", "D", 'n', "0000-00-00", "-20240105", "",
         "转换成时间出错,字段名:D,字段值:-2024-01-05"},
        {"a month and day shown into a date", "D", 'n', "00-00", "1230", "",
         "转换成时间出错,字段名:D,字段值:12-30"},
        {"a whole number into a time stamp", "DT", 'n', "0", "5", "",
         "转换成时间出错,字段名:DT,字段值:5"},
        {"a year alone into a date", "D", 'n', "0", "2024", "",
         "转换成时间出错,字段名:D,字段值:2024"},
        {"minus zero into text", "TXT", 'n', "", "-0", "'0'"},
        {"a zero its format hides into text", "TXT", 'n', "0;-0;", "0", "null"},
        {"a number its format hides into text", "TXT", 'n', ";;;", "5", "null"},
        {"a number its format hides into a decimal", "AMT", 'n', ";;;", "5", "5"},
        {"a sum's double under General's Chinese name", "TXT", 'n', "G/通用格式",
         "0.7999999999999999", "'0.7999999999999999'"},
        {"a sum's double under General's German name", "TXT", 'n', "Standard", "0.7999999999999999",
         "'0.7999999999999999'"},
        {"a number under General with a unit", "TXT", 'n', "G/通用格式\"元\"", "12.5", "'12.5元'"},
        {"a number under a text section", "TXT", 'n', "@\"元\"", "5", "'5'"},
        {"Chinese numerals", "TXT", 'n', "[DBNum1][$-804]0.00", "12.5", "'12.5'"},
        {"the system's long date", "TXT", 'd', "[$-F800]dddd, mmmm dd, yyyy", "45292",
         "'2024-01-01'"},
        {"English month names", "TXT", 'd', "[$-409]mmmm d", "45292", "'2024-01-01'"},
        {"a date under Chinese month names", "TXT", 'd', "[$-804]mmmm d", "45292", "'一月 1'"},
        {"a date with its weekday", "TXT", 'd', "yyyy\"年\"m\"月\"d\"日\" aaaa", "45292",
         "'2024年1月1日 星期一'"},
        {"a weekday alone", "TXT", 'n', "aaa", "45292", "'一'"},
        {"a weekday into a date", "D", 'n', "aaaa", "45292", "date '2024-01-01'"},
        // Elapsed times count the sheet's serial, not the calendar's 1900-02-29; a time column
        // takes no day or more.
        {"1.5 days in hours", "TXT", 'd', "[h]:mm:ss", "1.5", "'36:00:00'"},
        {"1.5 days in minutes", "TXT", 'd', "[mm]:ss", "1.5", "'2160:00'"},
        {"1.5 days in seconds", "TXT", 'd', "[s]", "1.5", "'129600'"},
        {"59.5 days in hours", "TXT", 'd', "[h]:mm", "59.5", "'1428:00'"},
        {"60.5 days in hours", "TXT", 'd', "[h]:mm", "60.5", "'1452:00'"},
        {"61.5 days in hours", "TXT", 'd', "[h]:mm", "61.5", "'1476:00'"},
        {"half a day in hours into a time", "T", 'd', "[h]:mm:ss", "0.5", "time '12:00:00'"},
        {"1.5 days into a time", "T", 'd', "[h]:mm:ss", "1.5", "",
         "转换成时间出错,字段名:T,字段值:36:00:00"},
        {"60.5 days into a time", "T", 'd', "[h]:mm:ss", "60.5", "",
         "转换成时间出错,字段名:T,字段值:60.5"},
        {"a time stamp into a time", "T", 'd', "yyyy-mm-dd hh:mm", "45292.5", "",
         "转换成时间出错,字段名:T,字段值:2024-01-01 12:00"},
        {"a time stamp", "DT", 'd', "yyyy-mm-dd hh:mm", "45292.5",
         "timestamp '2024-01-01 12:00:00'"},
        {"a time of day", "DT", 'd', "hh:mm", "0.75", "timestamp '1899-12-30 18:00:00'"},
        {"the last day", "D", 'd', "yyyy-mm-dd", "2958465", "date '9999-12-31'"},
        {"a day past the last", "D", 'd', "yyyy-mm-dd", "2958466", "",
         "转换成时间出错,字段名:D,字段值:2958466"},
        {"a day past the last into text", "TXT", 'd', "yyyy-mm-dd", "2958466", "",
         "转换成时间出错,字段名:TXT,字段值:2958466"},
        {"1e300 days", "D", 'd', "yyyy-mm-dd", "1e300", "",
         "转换成时间出错,字段名:D,字段值:1e+300"},
        {"-1e300 days", "DT", 'd', "yyyy-mm-dd hh:mm", "-1e300", "",
         "转换成时间出错,字段名:DT,字段值:-1e+300"},
        // 4294967296 + 45292, which a cast to 32 bits would read as 2024-01-01.
        {"2^32 days after 2024-01-01", "D", 'd', "yyyy-mm-dd", "4295012588", "",
         "转换成时间出错,字段名:D,字段值:4295012588"},
        // Integer columns take whole numbers only; the server would round a fraction away.
        {"a fraction into an integer", "I", 'n', "", "1.5", "",
         "转换成数字出错,字段名:I,字段值:1.5"},
        {"a fraction shown whole into a bigint", "BIG", 'n', "0", "1.5", "",
         "转换成数字出错,字段名:BIG,字段值:1.5"},
        {"minus a half into a smallint", "SI", 'n', "", "-0.5", "",
         "转换成数字出错,字段名:SI,字段值:-0.5"},
        {"a fraction's text into an integer", "I", 's', "", "2.5", "",
         "转换成数字出错,字段名:I,字段值:2.5"},
        {"a whole number shown with decimals", "I", 'n', "0.00", "2", "2"},
        {"a whole number's text with a decimal", "I", 's', "", "1.0", "1"},
        {"a whole number's text with an exponent", "I", 's', "", "1e2", "100"},
        {"the smallest smallint", "SI", 'n', "", "-32768", "-32768"},
        {"past the largest smallint", "SI", 'n', "", "32768", "",
         "转换成数字出错,字段名:SI,字段值:32768"},
        {"past the largest integer", "I", 'n', "", "2147483648", "",
         "转换成数字出错,字段名:I,字段值:2147483648"},
        {"a fraction into a decimal rounds to its scale", "AMT", 'n', "", "0.00005", "0.00005"},
        // No double column keeps an infinity or a NaN.
        {"inf into a double", "DBL", 's', "", "inf", "", "转换成数字出错,字段名:DBL,字段值:inf"},
        {"nan into a double", "DBL", 's', "", "nan", "", "转换成数字出错,字段名:DBL,字段值:nan"},
        {"1e400 into a double", "DBL", 's', "", "1e400", "",
         "转换成数字出错,字段名:DBL,字段值:1e400"},
        // The 1900 date system counts a 1900-02-29 and shows a day 0 and negative serials as
        // '#': days 1 to 59 are one behind the real calendar, 60, 0 and below no day at all.
        {"serial 1", "D", 'd', "yyyy-mm-dd", "1", "date '1900-01-01'"},
        {"serial 59", "D", 'd', "yyyy-mm-dd", "59", "date '1900-02-28'"},
        {"serial 61", "D", 'd', "yyyy-mm-dd", "61", "date '1900-03-01'"},
        {"serial 60, 1900-02-29", "D", 'd', "yyyy-mm-dd", "60", "",
         "转换成时间出错,字段名:D,字段值:60"},
        {"serial 60.5 into a time stamp", "DT", 'd', "yyyy-mm-dd hh:mm", "60.5", "",
         "转换成时间出错,字段名:DT,字段值:60.5"},
        {"serial 60 into text", "TXT", 'd', "yyyy-mm-dd", "60", "",
         "转换成时间出错,字段名:TXT,字段值:60"},
        {"serial 0, 1900-01-00", "D", 'd', "yyyy-mm-dd", "0", "",
         "转换成时间出错,字段名:D,字段值:0"},
        {"serial 0 shown with its day into a time", "T", 'd', "yyyy-mm-dd hh:mm", "0", "",
         "转换成时间出错,字段名:T,字段值:0"},
        {"serial 0 shown as a time", "T", 'd', "hh:mm:ss", "0", "time '00:00:00'"},
        {"a time of day into a time", "T", 'd', "h:mm", "0.25", "time '06:00:00'"},
        {"serial -1", "D", 'd', "yyyy-mm-dd", "-1", "", "转换成时间出错,字段名:D,字段值:-1"},
        {"serial -0.25 as a time", "T", 'd', "hh:mm:ss", "-0.25", "",
         "转换成时间出错,字段名:T,字段值:-0.25"},
        {"serial -1 into text", "TXT", 'd', "yyyy-mm-dd", "-1", "",
         "转换成时间出错,字段名:TXT,字段值:-1"},
        {"minus half a day in hours into text", "TXT", 'd', "[h]:mm:ss", "-0.5", "",
         "转换成时间出错,字段名:TXT,字段值:-0.5"},
        // The last 1/10,000 s of the calendar, and the first instant as a sheet writes it.
        {"the last instant", "DT", 'd', "yyyy-mm-dd hh:mm:ss", kLastInstant,
         "timestamp '9999-12-31 23:59:59.9999'"},
        {"the last instant into text", "TXT", 'd', "yyyy-mm-dd hh:mm:ss", kLastInstant,
         "'9999-12-31 23:59:59'"},
        {"the last time", "T", 'd', "hh:mm:ss", kLastTime, "time '23:59:59.9999'"},
        {"the first instant's text", "DT", 's', "", "0001-01-01 00:00:00",
         "timestamp '0001-01-01 00:00:00.0000'"},
    };
    return all;
}

// Serial 0 is 1904-01-01; negative serials are no day, but a negative length of time shows
// with its sign.
const std::vector<Case>& cases1904() {
    static const std::vector<Case> all = {
        {"serial 0", "D", 'd', "yyyy-mm-dd", "0", "date '1904-01-01'"},
        {"serial 1", "D", 'd', "yyyy-mm-dd", "1", "date '1904-01-02'"},
        {"2024-01-01 12:00", "DT", 'd', "yyyy-mm-dd hh:mm", "43830.5",
         "timestamp '2024-01-01 12:00:00'"},
        {"the last instant", "DT", 'd', "yyyy-mm-dd hh:mm:ss",
         rtl::shortestDoubleText(rtl::encodeDate(9999, 12, 31) - 1462 + 863999999.0 / 864000000.0),
         "timestamp '9999-12-31 23:59:59.9999'"},
        {"serial -1", "D", 'd', "yyyy-mm-dd", "-1", "", "转换成时间出错,字段名:D,字段值:-1"},
        {"serial -0.5 into text", "TXT", 'd', "hh:mm", "-0.5", "",
         "转换成时间出错,字段名:TXT,字段值:-0.5"},
        {"a date into text", "TXT", 'd', "yyyy/m/d", "43830", "'2024/1/1'"},
        {"a number shown as a date", "D", 'n', "0000-00-00", "20240105", "date '2024-01-05'"},
        {"1.5 days in hours", "TXT", 'd', "[h]:mm:ss", "1.5", "'36:00:00'"},
        {"a time of day into text", "TXT", 'd', "hh:mm", "0.75", "'18:00'"},
        {"a time of day into a time", "T", 'd', "hh:mm", "0.75", "time '18:00:00'"},
        {"a time of day into a time stamp", "DT", 'd', "hh:mm", "0.75",
         "timestamp '1904-01-01 18:00:00'"},
        {"1.5 days into a time", "T", 'd', "[h]:mm:ss", "1.5", "",
         "转换成时间出错,字段名:T,字段值:36:00:00"},
        {"minus half a day in hours into text", "TXT", 'd', "[h]:mm:ss", "-0.5", "'-12:00:00'"},
        {"minus half a day in hours into a time", "T", 'd', "[h]:mm:ss", "-0.5", "",
         "转换成时间出错,字段名:T,字段值:-0.5"},
    };
    return all;
}

int columnOf(const char* name) {
    for (int i = 0; i < kColumnCount; ++i)
        if (std::string(name) == kColumns[i]) return i + 1;
    return 0;
}

std::string hex(const std::string& text) {
    std::string out;
    char byte[3];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        out += byte;
    }
    return out;
}

// The header in row 1, case i in row i + 2 with its id i + 1 in column 1.
std::string writeCases(const std::string& path, const std::vector<Case>& cases) {
    std::ofstream list(path);
    for (int c = 0; c < kColumnCount; ++c)
        list << "1|" << c + 1 << "|s||" << hex(kColumns[c]) << "\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        list << i + 2 << "|1|n||" << hex(std::to_string(i + 1)) << "\n";
        list << i + 2 << "|" << columnOf(c.column) << "|" << c.kind << "|" << c.format << "|"
             << hex(c.value) << "\n";
    }
    return path;
}

struct Workbooks {
    const char* name;
    const char* file;
    bool date1904;
};

class SheetValuesTest : public ::testing::TestWithParam<Workbooks> {
protected:
    const std::vector<Case>& cases() const {
        return GetParam().date1904 ? cases1904() : cases1900();
    }

    std::string folder() const {
        const std::string system = GetParam().date1904 ? "1904" : "1900";
        const std::string list = writeCases(
            testing_support::runDirectory() + "/sheet-value-cases-" + system + ".txt", cases());
        return testing_support::ScriptFolder(
            std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_value_sheets.py",
            "sheet-values-" + system, "'" + list + "'" + (GetParam().date1904 ? " 1904" : ""));
    }
};

// The rows of vals and vals_sql whose values differ in some column, with id `id`.
std::string sameRowCount(fb::Connection& connection, const std::string& id) {
    std::string differs;
    for (int col = 1; col < kColumnCount; ++col)
        differs += std::string(col > 1 ? " or " : "") + "a." + kColumns[col] +
                   " is distinct from b." + kColumns[col];
    return Rows(connection,
                "select count(*) from vals a join vals_sql b on a.id = b.id where a.id = " + id +
                    " and not (" + differs + ")")
        .at(0);
}

// Row `id` of `table` for a failure's message; a row the import refused is none.
std::string rowText(fb::Connection& connection, const std::string& table, const std::string& id) {
    const std::vector<std::string> rows =
        Rows(connection, "select * from " + table + " where id = " + id);
    return rows.empty() ? "no row" : rows.front();
}

TEST_P(SheetValuesTest, ArriveAsTheSameLiteralsThroughSql) {
    const std::string made = folder();
    ASSERT_FALSE(made.empty()) << "make_value_sheets.py failed";
    TempDatabase target(std::string("create table vals ") + kTable + ";create table vals_sql " +
                        kTable);
    office::Workbook workbook = office::Workbook::open(made + "/" + GetParam().file);
    transfer::WorkbookSheet sheet(workbook);
    const std::vector<std::string> names(std::begin(kColumns), std::end(kColumns));
    ASSERT_EQ(sheet.headerNames(1), names);
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "VALS", transfer::ListSourceColumns(names, names), 1, 0);
    engine.runToEnd();

    int failing = 0;
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        SCOPED_TRACE(std::string(c.what) + " (sheet row " + std::to_string(i + 2) + ")");
        const std::string id = std::to_string(i + 1);
        if (!*c.literal) {
            ++failing;
            EXPECT_EQ(Rows(target.connection(), "select count(*) from vals where id = " + id),
                      std::vector<std::string>{"0"});
            EXPECT_NE(std::find(host.lines.begin(), host.lines.end(),
                                "--从表  接转数据至表 VALS在行:" + std::to_string(i + 2) +
                                    " 处失败: " + c.refusal),
                      host.lines.end());
            continue;
        }
        ASSERT_NO_THROW(target.run("insert into vals_sql (id, " + std::string(c.column) +
                                   ") values (" + id + ", " + c.literal + ")"));
        EXPECT_EQ(sameRowCount(target.connection(), id), "1")
            << rowText(target.connection(), "vals", id) << " vs "
            << rowText(target.connection(), "vals_sql", id);
    }
    const std::size_t rows = cases().size();
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.back(), "导入数据至表 VALS 记录：" + std::to_string(rows) + "　成功：" +
                                     std::to_string(rows - failing) + " 失败：" +
                                     std::to_string(failing));
    // One line per failed row, and nothing else before the summary.
    EXPECT_EQ(host.lines.size(), static_cast<std::size_t>(failing) + 1);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, SheetValuesTest,
                         ::testing::Values(Workbooks{"xlsx", "values.xlsx", false},
                                           Workbooks{"xls", "values.xls", false},
                                           Workbooks{"xlsx1904", "values.xlsx", true},
                                           Workbooks{"xls1904", "values.xls", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole number that another program writes with all its digits past 2^53 (an 18-digit
// identity number) arrives with those digits in integer, decimal and text columns, as the same
// literal inserted through SQL; fractions and double columns take the double as before.
TEST(SheetValuesIntegers, PastTheDoubleArriveWithTheirDigits) {
    const char* const columns[] = {"ID", "BIG", "N18", "TXT", "DBL", "SI", "FLT"};
    const char* const table =
        "(id integer not null primary key, big bigint, n18 numeric(18,0), txt varchar(40),"
        " dbl double precision, si smallint, flt float)";
    const struct {
        const char* what;
        int column;  // in `columns`
        char kind;
        const char* format;
        const char* value;
        const char* literal;  // "" when the row fails with `refusal`
        const char* refusal = "";
    } cases[] = {
        {"2^53 + 1 into a bigint", 1, 'i', "", "9007199254740993", "9007199254740993"},
        {"an identity number into a bigint", 1, 'i', "", "110101199003071234",
         "110101199003071234"},
        {"an identity number into a decimal", 2, 'i', "", "110101199003071234",
         "110101199003071234"},
        {"an identity number into text", 3, 'i', "", "110101199003071234", "'110101199003071234'"},
        {"an identity number shown as 0 into text", 3, 'i', "0", "110101199003071234",
         "'110101199003071234'"},
        {"a negative one into a bigint", 1, 'i', "", "-9007199254740993", "-9007199254740993"},
        {"the largest bigint", 1, 'i', "", "9223372036854775807", "9223372036854775807"},
        {"past 64 bits into text", 3, 'i', "", "123456789012345678901234",
         "'123456789012345678901234'"},
        {"past 64 bits into a bigint", 1, 'i', "", "9223372036854775808", "",
         "转换成数字出错,字段名:BIG,字段值:9.22337E+18"},
        {"2^53 + 1 into a smallint", 5, 'i', "", "9007199254740993", "",
         "转换成数字出错,字段名:SI,字段值:9007199254740993"},
        {"2^53 + 1 into a double", 4, 'i', "", "9007199254740993", "9007199254740993"},
        // Past 64 bits a double column takes the cell's double, the one nearest its digits,
        // written here as m × 2^k, which the server computes exactly.
        {"2^63 into a double", 4, 'i', "", "9223372036854775808",
         "cast(4611686018427387904 as double precision) * 2"},
        {"20 digits into a double", 4, 'i', "", "12345678901234567890",
         "cast(6028163525993441 as double precision) * 2048"},
        {"30 digits into a double", 4, 'i', "", "123456789012345678901234567890",
         "cast(3508852984519583 as double precision) * 35184372088832"},
        {"20 digits into a float", 6, 'i', "", "12345678901234567890",
         "cast(cast(6028163525993441 as double precision) * 2048 as float)"},
        {"a fraction into a float", 6, 'n', "", "0.1", "0.1"},
        {"a whole number below 2^53 into text", 3, 'i', "", "7267498480917424",
         "'7267498480917424'"},
        {"a fraction into a double", 4, 'n', "", "1234567.891", "1234567.891"},
    };
    std::ofstream list(testing_support::runDirectory() + "/sheet-integer-cases.txt");
    for (int c = 0; c < static_cast<int>(std::size(columns)); ++c)
        list << "1|" << c + 1 << "|s||" << hex(columns[c]) << "\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        list << i + 2 << "|1|n||" << hex(std::to_string(i + 1)) << "\n";
        list << i + 2 << "|" << cases[i].column + 1 << "|" << cases[i].kind << "|"
             << cases[i].format << "|" << hex(cases[i].value) << "\n";
    }
    list.close();
    const std::string made = testing_support::ScriptFolder(
        std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_value_sheets.py", "sheet-integers",
        "'" + testing_support::runDirectory() + "/sheet-integer-cases.txt'");
    ASSERT_FALSE(made.empty()) << "make_value_sheets.py failed";
    TempDatabase target(std::string("create table ints ") + table + ";create table ints_sql " +
                        table);
    office::Workbook workbook = office::Workbook::open(made + "/values.xlsx");
    transfer::WorkbookSheet sheet(workbook);
    const std::vector<std::string> names(std::begin(columns), std::end(columns));
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "INTS", transfer::ListSourceColumns(names, names), 1, 0);
    engine.runToEnd();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string id = std::to_string(i + 1);
        const std::string column = columns[c.column];
        if (!*c.literal) {
            EXPECT_EQ(Rows(target.connection(), "select count(*) from ints where id = " + id),
                      std::vector<std::string>{"0"});
            EXPECT_NE(std::find(host.lines.begin(), host.lines.end(),
                                "--从表  接转数据至表 INTS在行:" + std::to_string(i + 2) +
                                    " 处失败: " + c.refusal),
                      host.lines.end());
            continue;
        }
        ASSERT_NO_THROW(target.run("insert into ints_sql (id, " + column + ") values (" + id +
                                   ", " + c.literal + ")"));
        EXPECT_EQ(Rows(target.connection(),
                       "select count(*) from ints a join ints_sql b on a.id = b.id where a.id = " +
                           id + " and a." + column + " is not distinct from b." + column +
                           " and a." + column + " is not null"),
                  std::vector<std::string>{"1"})
            << Rows(target.connection(), "select * from ints where id = " + id).at(0);
    }
}

// The calendar's rims exported from a dataset and read back: each shows as its own day and
// second, never rounded past the calendar's end, and goes back into a table as it left.
TEST(SheetValuesExport, TheCalendarsRimsComeBack) {
    const char* const columns = "(id integer not null primary key, dt timestamp, t time, d date)";
    TempDatabase db(std::string("create table rims ") + columns + ";create table back " + columns);
    db.run(
        "insert into rims values (1, timestamp '9999-12-31 23:59:59.9999',"
        " time '23:59:59.9999', date '9999-12-31');"
        "insert into rims values (2, timestamp '0001-01-01 00:00:00.0000',"
        " time '00:00:00.0000', date '0001-01-01')");
    dataset::DataSet rows;
    fb::Query query(&db.connection(), "select * from rims order by id");
    rows.open(query.open());
    for (const char* file : {"/rims.xlsx", "/rims.xls"}) {
        SCOPED_TRACE(file);
        const std::string path = testing_support::runDirectory() + file;
        office::ExportWorkbook(office::DataSetSheet(rows, office::AllColumns(rows)), path);
        office::Workbook workbook = office::Workbook::open(path);
        EXPECT_EQ(workbook.activeSheet().displayText(2, 2), "9999-12-31 23:59:59");
        EXPECT_EQ(workbook.activeSheet().displayText(3, 2), "0001-01-01 00:00:00");
        db.run("delete from back");
        transfer::WorkbookSheet sheet(workbook);
        RecordingHost host;
        transfer::TransferEngine engine(db.connection(), host);
        engine.startSheet(sheet, "BACK",
                          transfer::ListSourceColumns(sheet.headerNames(1), {"D", "DT", "ID", "T"}),
                          1, 0);
        engine.runToEnd();
        EXPECT_EQ(host.lines,
                  std::vector<std::string>{"导入数据至表 BACK 记录：2　成功：2 失败：0"});
        EXPECT_EQ(Rows(db.connection(),
                       "select count(*) from rims r join back b on b.id = r.id and b.dt = r.dt"
                       " and b.t = r.t and b.d = r.d"),
                  std::vector<std::string>{"2"});
    }
}

}  // namespace
