// A sheet's cells reach a Firebird table exactly as the same literals inserted through SQL:
// numbers by their value whatever their format shows, texts with their blanks, dates by their
// serial; a date outside every calendar fails its row. The table is written by other programs
// (openpyxl's .xlsx, xlwt's .xls; see make_value_sheets.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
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

const char* const kColumns[] = {"ID", "BIG", "AMT", "DBL", "TXT", "DT", "D"};
const char* const kTable =
    "(id integer not null primary key, big bigint, amt numeric(18,4), dbl double precision,"
    " txt varchar(100), dt timestamp, d date)";

// One sheet row: its id, the column its value goes to, the value as the sheet holds it, and
// the SQL literal that must arrive ("" when the row must fail).
struct Case {
    const char* what;
    const char* column;
    char kind;  // 'n' a number, 'd' a date serial, 's' a text
    const char* format;
    std::string value;
    const char* literal;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a decimal in General", "AMT", 'n', "", "123456789012.3456", "123456789012.3456"},
        {"a decimal rounds as decimal", "AMT", 'n', "", "1.00005", "1.00005"},
        {"a half under format 0", "AMT", 'n', "0", "2.5", "2.5"},
        {"a decimal under 15 places", "AMT", 'n', "0.000000000000000", "0.145", "0.145"},
        {"a big integer in General", "BIG", 'n', "", "7267498480917424", "7267498480917424"},
        {"a big integer under format 0", "BIG", 'n', "0", "7267498480917424", "7267498480917424"},
        {"2^53", "BIG", 'n', "", "9007199254740992", "9007199254740992"},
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
        {"a date into text", "TXT", 'd', "yyyy/m/d", "45292", "'2024-01-01'"},
        {"a time stamp", "DT", 'd', "yyyy-mm-dd hh:mm", "45292.5",
         "timestamp '2024-01-01 12:00:00'"},
        {"a time of day", "DT", 'd', "hh:mm", "0.75", "timestamp '1899-12-30 18:00:00'"},
        {"the last day", "D", 'd', "yyyy-mm-dd", "2958465", "date '9999-12-31'"},
        {"a day past the last", "D", 'd', "yyyy-mm-dd", "2958466", ""},
        {"a day past the last into text", "TXT", 'd', "yyyy-mm-dd", "2958466", ""},
        {"1e300 days", "D", 'd', "yyyy-mm-dd", "1e300", ""},
        {"-1e300 days", "DT", 'd', "yyyy-mm-dd hh:mm", "-1e300", ""},
        // 4294967296 + 45292, which a cast to 32 bits would read as 2024-01-01.
        {"2^32 days after 2024-01-01", "D", 'd', "yyyy-mm-dd", "4295012588", ""},
    };
    return all;
}

int columnOf(const char* name) {
    for (int i = 0; i < 7; ++i)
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
std::string writeCases(const std::string& path) {
    std::ofstream list(path);
    for (int c = 0; c < 7; ++c) list << "1|" << c + 1 << "|s||" << hex(kColumns[c]) << "\n";
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        list << i + 2 << "|1|n||" << hex(std::to_string(i + 1)) << "\n";
        list << i + 2 << "|" << columnOf(c.column) << "|" << c.kind << "|" << c.format << "|"
             << hex(c.value) << "\n";
    }
    return path;
}

class SheetValuesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_FALSE(folder().empty()) << "make_value_sheets.py failed"; }

    static std::string folder() {
        static const std::string cases =
            writeCases(testing_support::runDirectory() + "/sheet-value-cases.txt");
        return testing_support::ScriptFolder(
            std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_value_sheets.py", "sheet-values",
            "'" + cases + "'");
    }
};

TEST_P(SheetValuesTest, ArriveAsTheSameLiteralsThroughSql) {
    TempDatabase target(std::string("create table vals ") + kTable + ";create table vals_sql " +
                        kTable);
    office::Workbook workbook = office::Workbook::open(folder() + "/" + GetParam());
    transfer::WorkbookSheet sheet(workbook);
    ASSERT_EQ(sheet.headerNames(1),
              std::vector<std::string>(std::begin(kColumns), std::end(kColumns)));
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "VALS",
                      transfer::ListSourceColumns(sheet.headerNames(1),
                                                  {"BIG", "D", "DBL", "AMT", "DT", "ID", "TXT"}),
                      1, 0);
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
            continue;
        }
        ASSERT_NO_THROW(target.run("insert into vals_sql (id, " + std::string(c.column) +
                                   ") values (" + id + ", " + c.literal + ")"));
        std::string differs;
        for (int col = 1; col < 7; ++col)
            differs += std::string(col > 1 ? " or " : "") + "a." + kColumns[col] +
                       " is distinct from b." + kColumns[col];
        EXPECT_EQ(Rows(target.connection(),
                       "select count(*) from vals a join vals_sql b on "
                       "a.id = b.id where a.id = " +
                           id + " and not (" + differs + ")"),
                  std::vector<std::string>{"1"})
            << Rows(target.connection(), "select * from vals where id = " + id).at(0) << " vs "
            << Rows(target.connection(), "select * from vals_sql where id = " + id).at(0);
    }
    const std::size_t rows = cases().size();
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.back(), "导入数据至表 VALS 记录：" + std::to_string(rows) + "　成功：" +
                                     std::to_string(rows - failing) + " 失败：" +
                                     std::to_string(failing));
    // A date outside the calendar is refused as any value that reads as no date.
    int refused = 0;
    for (const std::string& line : host.lines)
        if (line.find("处失败: 转换成时间出错,字段名:") != std::string::npos) ++refused;
    EXPECT_EQ(refused, failing);
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(),
                        "--从表  接转数据至表 VALS在行:" + std::to_string(rows - 1) +
                            " 处失败: 转换成时间出错,字段名:D,字段值:1e+300"),
              host.lines.end());
}

INSTANTIATE_TEST_SUITE_P(Workbooks, SheetValuesTest, ::testing::Values("values.xlsx", "values.xls"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

}  // namespace
