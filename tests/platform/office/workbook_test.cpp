// Workbooks made here (by libxlsxwriter, by hand as an XML package, as BIFF8) read back cell by
// cell; texts written back saved into a copy and read again.
#include "platform/office/workbook.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classic_locale.h"
#include "platform/office/biff8_writer.h"
#include "platform/office/hand_made_package.h"
#include "platform/rtl/date_serial.h"
#include "support/scoped_locale.h"
#include "support/temp_database.h"

using office::CellType;
using office::CellValue;
using office::Workbook;
using office::WorkbookError;
using office_test::handMadeParts;
using office_test::tempPath;
using office_test::Parts;
using office_test::writeZip;

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

double day(int y, int m, int d) { return rtl::encodeDate(y, m, d); }
double clock(int h, int n, int s) { return rtl::encodeTime(h, n, s, 0); }
double at(int y, int m, int d, int h, int n, int s) {
    return rtl::combineDateTime(day(y, m, d), clock(h, n, s));
}

CellValue number(double v) { return {CellType::Number, v, {}}; }
CellValue text(std::string t) { return {CellType::Text, 0, std::move(t)}; }
CellValue dated(double serial) { return {CellType::DateTime, serial, {}}; }
CellValue boolean(bool b) { return {CellType::Boolean, b ? 1.0 : 0.0, {}}; }
CellValue error(std::string code) { return {CellType::Error, 0, std::move(code)}; }
const CellValue kEmpty{};

// What a cell must read as.
struct Expected {
    int row;
    int column;
    CellValue value;
    std::string shown;
};

void expectCells(const office::Sheet& sheet, const std::vector<Expected>& cells) {
    for (const auto& c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
        const CellValue v = sheet.value(c.row, c.column);
        EXPECT_EQ(v.type, c.value.type);
        EXPECT_DOUBLE_EQ(v.number, c.value.number);
        EXPECT_EQ(v.text, c.value.text);
        EXPECT_EQ(sheet.displayText(c.row, c.column), c.shown);
    }
}

// ---- a workbook written by libxlsxwriter ---------------------------------------------------

// A cell as libxlsxwriter writes it, with what it must read back as.
struct WrittenCell {
    int row;
    int column;
    std::function<lxw_error(lxw_worksheet*, lxw_row_t, lxw_col_t, lxw_format*)> write;
    const char* code;  // number format, nullptr for none
    CellValue value;
    std::string shown;
};

auto writeNumber(double v) {
    return [v](lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, lxw_format* f) {
        return worksheet_write_number(ws, r, c, v, f);
    };
}
auto writeText(std::string t) {
    return [t](lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, lxw_format* f) {
        return worksheet_write_string(ws, r, c, t.c_str(), f);
    };
}
auto writeBoolean(bool b) {
    return [b](lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, lxw_format* f) {
        return worksheet_write_boolean(ws, r, c, b, f);
    };
}
auto writeDate(lxw_datetime when) {
    return [when](lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, lxw_format* f) {
        lxw_datetime copy = when;
        return worksheet_write_datetime(ws, r, c, &copy, f);
    };
}

std::vector<WrittenCell> writtenCells() {
    return {
        {1, 1, writeText("名称"), nullptr, text("名称"), "名称"},
        {1, 2, writeText("数量"), nullptr, text("数量"), "数量"},
        {1, 3, writeText("单价"), nullptr, text("单价"), "单价"},
        {1, 4, writeText("日期"), nullptr, text("日期"), "日期"},
        {1, 5, writeText("时间"), nullptr, text("时间"), "时间"},
        {1, 6, writeText("有效"), nullptr, text("有效"), "有效"},
        {1, 7, writeText("  备注 "), nullptr, text("  备注 "), "  备注 "},
        {1, 9, writeText("隐藏"), nullptr, text("隐藏"), "隐藏"},
        {2, 1, writeText("苹果"), nullptr, text("苹果"), "苹果"},
        {2, 2, writeNumber(12), nullptr, number(12), "12"},
        {2, 3, writeNumber(3.5), "0.00", number(3.5), "3.50"},
        {2, 4, writeDate({2024, 1, 5, 0, 0, 0}), "yyyy-mm-dd", dated(day(2024, 1, 5)),
         "2024-01-05"},
        {2, 5, writeNumber(clock(10, 30, 15)), "hh:mm:ss", dated(clock(10, 30, 15)), "10:30:15"},
        {2, 6, writeBoolean(true), nullptr, boolean(true), "TRUE"},
        {2, 7, writeText("红富士"), nullptr, text("红富士"), "红富士"},
        {3, 1, writeText("梨"), nullptr, text("梨"), "梨"},
        {3, 2, writeNumber(0), nullptr, number(0), "0"},
        {3, 3, writeNumber(0), "0.00", number(0), "0.00"},
        {3, 4, writeDate({1900, 1, 1, 0, 0, 0}), "yyyy/m/d", dated(day(1900, 1, 1)), "1900/1/1"},
        {3, 5, writeDate({1900, 2, 28, 0, 0, 0}), "yyyy-mm-dd", dated(day(1900, 2, 28)),
         "1900-02-28"},
        {3, 6, writeBoolean(false), nullptr, boolean(false), "FALSE"},
        {4, 1, writeNumber(0.256), "0.00%", number(0.256), "25.60%"},
        {4, 2, writeNumber(1234567.891), "#,##0.00", number(1234567.891), "1,234,567.89"},
        {4, 3, writeNumber(-42), "0.000", number(-42), "-42.000"},
        {4, 4, writeDate({1900, 3, 1, 0, 0, 0}), "yyyy\"年\"m\"月\"d\"日\"", dated(day(1900, 3, 1)),
         "1900年3月1日"},
        {4, 5, writeDate({2024, 2, 29, 23, 59, 30}), "yyyy/m/d h:mm:ss",
         dated(at(2024, 2, 29, 23, 59, 30)), "2024/2/29 23:59:30"},
        {4, 6, writeNumber(123456789012), nullptr, number(123456789012), "1.23457E+11"},
        {4, 7, writeNumber(-0.5), "#,##0.0;[Red](#,##0.0)", number(-0.5), "(0.5)"},
        {5, 2, writeNumber(2.675), "0.00", number(2.675), "2.68"},
        {5, 3, writeNumber(1234.5), "#,##0", number(1234.5), "1,235"},
        {5, 4, writeDate({2024, 1, 5, 0, 0, 0}), "d-mmm-yy", dated(day(2024, 1, 5)), "5-1月-24"},
        {5, 5, writeNumber(0.5), "h:mm AM/PM", dated(0.5), "12:00 PM"},
    };
}

const std::vector<Expected> kWrittenEmpties = {
    {1, 8, kEmpty, ""}, {3, 7, kEmpty, ""},  {5, 1, kEmpty, ""},
    {6, 1, kEmpty, ""}, {2, 10, kEmpty, ""},
};

std::string writeXlsxWithWriter(const std::string& name) {
    // libxlsxwriter prints numbers with the C library, which follows the locale.
    const ClassicLocale classic;
    const std::string path = tempPath(name);
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "数据");
    lxw_worksheet* second = workbook_add_worksheet(book, "第二页");
    std::map<std::string, lxw_format*> formats;
    for (const auto& c : writtenCells()) {
        lxw_format* format = nullptr;
        if (c.code) {
            lxw_format*& made = formats[c.code];
            if (!made) {
                made = workbook_add_format(book);
                format_set_num_format(made, c.code);
            }
            format = made;
        }
        EXPECT_EQ(c.write(sheet, static_cast<lxw_row_t>(c.row - 1),
                          static_cast<lxw_col_t>(c.column - 1), format),
                  LXW_NO_ERROR);
    }
    worksheet_write_string(second, 0, 0, "第二页的值", nullptr);
    worksheet_activate(sheet);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

std::vector<Expected> writtenExpectations() {
    std::vector<Expected> cells;
    for (const auto& c : writtenCells()) cells.push_back({c.row, c.column, c.value, c.shown});
    cells.insert(cells.end(), kWrittenEmpties.begin(), kWrittenEmpties.end());
    return cells;
}

std::string writeHandMade(const std::string& name, bool date1904 = false) {
    const std::string path = tempPath(name);
    writeZip(path, handMadeParts(date1904));
    return path;
}

const std::vector<Expected> kHandMadeCells = {
    {1, 1, text("共享文本"), "共享文本"},
    {1, 2, text("内联文本"), "内联文本"},
    {1, 3, text("富文本"), "富文本"},
    {1, 4, text("内联"), "内联"},
    {1, 5, text("  带空格  "), "  带空格  "},
    {1, 6, text("换行\r符"), "换行\r符"},
    {2, 1, dated(day(1800, 1, 1)), "1800-01-01"},
    {2, 2, dated(0), "1899-12-30"},
    {2, 3, dated(0), "1900-01-00"},
    {2, 4, dated(day(1900, 2, 28)), "1900-02-29"},
    {2, 5, dated(clock(18, 0, 0)), "18:00"},
    {2, 6, dated(at(2024, 5, 6, 10, 30, 0)), "2024/5/6 10:30:00"},
    {2, 7, dated(day(2024, 1, 5)), "2024/1/5"},
    {3, 1, boolean(true), "TRUE"},
    {3, 2, error("#DIV/0!"), "#DIV/0!"},
    {3, 3, text("公式"), "公式"},
    {3, 4, number(0), "0.00"},
    {3, 5, number(0.5), "50.00%"},
    {3, 6, kEmpty, ""},
    {3, 7, number(1500), "1500"},
    {4, 1, kEmpty, ""},
    {5, 2, number(-12.5), "-12.5"},
};

// ---- tests -------------------------------------------------------------------------------

TEST(Workbook, ReadsWhatLibxlsxwriterWrote) {
    const Workbook book = Workbook::open(writeXlsxWithWriter("writer.xlsx"));
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"数据", "第二页"}));
    EXPECT_EQ(book.activeSheetIndex(), 0);
    const auto& sheet = book.activeSheet();
    expectCells(sheet, writtenExpectations());
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 5, 9}));
    EXPECT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.columnCount(), 9);
    EXPECT_EQ(sheet.numberFormat(2, 3), "0.00");
    EXPECT_EQ(sheet.numberFormat(2, 2), "General");
    expectCells(book.sheet(1), {{1, 1, text("第二页的值"), "第二页的值"}});
}

TEST(Workbook, ReadsSharedAndInlineStringsOfAHandMadePackage) {
    const Workbook book = Workbook::open(writeHandMade("hand.xlsx"));
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"导入", "带前缀"}));
    EXPECT_EQ(book.activeSheetIndex(), 1);
    expectCells(book.sheet(0), kHandMadeCells);
    EXPECT_EQ(book.sheet(0).usedRange(), (office::UsedRange{1, 1, 5, 7}));
    expectCells(book.activeSheet(), {{2, 3, text("前缀"), "前缀"}, {1, 1, kEmpty, ""}});
    EXPECT_EQ(book.activeSheet().usedRange(), (office::UsedRange{2, 3, 2, 3}));
}

TEST(Workbook, CountsDaysFrom1904WhenTheWorkbookSaysSo) {
    const Workbook book = Workbook::open(writeHandMade("hand1904.xlsx", true));
    expectCells(book.sheet(0), {
                                   {2, 3, dated(day(1904, 1, 1)), "1904-01-01"},
                                   {2, 4, dated(day(1904, 3, 1)), "1904-03-01"},
                                   {2, 5, dated(day(1904, 1, 1) + clock(18, 0, 0)), "18:00"},
                                   {2, 1, dated(day(1800, 1, 1)), "1800-01-01"},
                               });
}

TEST(Workbook, HeaderNamesStopAtTheFirstEmptyCell) {
    const Workbook book = Workbook::open(writeXlsxWithWriter("header.xlsx"));
    const auto& sheet = book.sheet(0);
    EXPECT_EQ(sheet.headerNames(1),
              (std::vector<std::string>{"名称", "数量", "单价", "日期", "时间", "有效", "备注"}));
    // Values, not displayed texts: a 0 shown as "0.00" names a column "0".
    EXPECT_EQ(sheet.headerNames(3),
              (std::vector<std::string>{"梨", "0", "0", "1900/1/1", "1900/2/28", "False"}));
    EXPECT_EQ(sheet.headerNames(5), std::vector<std::string>{});
    EXPECT_EQ(sheet.headerNames(99), std::vector<std::string>{});
}

TEST(Workbook, ValueTextIsTheProgramsConversion) {
    const struct {
        CellValue value;
        const char* text;
    } cases[] = {
        {kEmpty, ""},
        {number(3.5), "3.5"},
        {number(0), "0"},
        {number(-1e20), "-1E20"},
        {text(" a "), " a "},
        {boolean(true), "True"},
        {boolean(false), "False"},
        {error("#N/A"), "#N/A"},
        {dated(day(2024, 1, 5)), "2024/1/5"},
        {dated(at(2024, 1, 5, 8, 5, 3)), "2024/1/5 8:05:03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(office::ValueText(c.value), c.text);
    }
}

TEST(Workbook, RefusesFilesItCannotRead) {
    const std::string missing = tempPath("missing.xlsx");
    const std::string plain = tempPath("plain.xlsx");
    std::ofstream(plain) << "名称,数量\n";
    const std::string brokenZip = tempPath("broken.xlsx");
    std::ofstream(brokenZip, std::ios::binary) << "PK\x03\x04 not really a zip";
    const std::string noWorkbook = tempPath("noworkbook.xlsx");
    writeZip(noWorkbook, {{"readme.txt", "nothing here"}});
    const std::string badXml = tempPath("badxml.xlsx");
    Parts parts = handMadeParts(false);
    parts[6].second = "<worksheet><sheetData><row>";
    writeZip(badXml, parts);
    const std::string badString = tempPath("badstring.xlsx");
    parts = handMadeParts(false);
    parts[6].second =
        std::string("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>") +
        "</sheetData></worksheet>";
    writeZip(badString, parts);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "无法打开文件:" + missing},
        {plain, "文件不是有效的Excel工作簿:" + plain},
        {brokenZip, "文件不是有效的Excel工作簿:" + brokenZip},
        {noWorkbook, "文件不是有效的Excel工作簿:" + noWorkbook},
        {badXml, "文件不是有效的Excel工作簿:" + badXml},
        {badString, "文件不是有效的Excel工作簿:" + badString + ",单元格导入!A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Workbook::open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// ---- marks -------------------------------------------------------------------------------

TEST(WorkbookMarks, AMarkedCellReadsAsItsTextAndTheLastMarkWins) {
    Workbook book = Workbook::open(writeXlsxWithWriter("marks.xlsx"));
    book.markCell(0, 2, 8, "行:2:违反唯一约束");
    book.markCell(0, 3, 3, "第一次");
    book.markCell(0, 3, 3, "覆盖");
    const auto& sheet = book.sheet(0);
    expectCells(sheet, {{2, 8, text("行:2:违反唯一约束"), "行:2:违反唯一约束"},
                        {3, 3, text("覆盖"), "覆盖"}});
    EXPECT_EQ(sheet.numberFormat(3, 3), "0.00");
    EXPECT_EQ(book.marks(),
              (std::vector<office::CellMark>{{0, 2, 8, "行:2:违反唯一约束"}, {0, 3, 3, "覆盖"}}));
    book.markCell(0, 7, 12, "范围外");
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 7, 12}));
}

TEST(WorkbookMarks, RefusesCellsOutsideTheSheet) {
    Workbook book = Workbook::open(writeHandMade("outside.xlsx"));
    const struct {
        int row, column;
        const char* message;
    } cases[] = {
        {0, 1, "单元格超出工作表范围:第0行,第1列"},
        {1, 0, "单元格超出工作表范围:第1行,第0列"},
        {1048577, 1, "单元格超出工作表范围:第1048577行,第1列"},
        {1, 16385, "单元格超出工作表范围:第1行,第16385列"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            book.markCell(0, c.row, c.column, "x");
            ADD_FAILURE() << "marked";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_TRUE(book.marks().empty());
}

// Every cell of the copy shows what the marked workbook showed.
void expectSameSheets(const office::Sheet& copy, const office::Sheet& source) {
    EXPECT_EQ(copy.name(), source.name());
    EXPECT_EQ(copy.usedRange(), source.usedRange());
    const auto range = source.usedRange();
    for (int r = 1; r <= range.lastRow; ++r) {
        for (int c = 1; c <= range.lastColumn; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            EXPECT_EQ(copy.displayText(r, c), source.displayText(r, c));
        }
    }
}

TEST(WorkbookMarks, SavedCopyCarriesValuesFormatsAndMarks) {
    const std::string source = writeXlsxWithWriter("copy-source.xlsx");
    const std::string before = fileBytes(source);
    Workbook book = Workbook::open(source);
    book.markCell(0, 2, 8, "行:2:违反唯一约束");
    book.markCell(0, 3, 3, "覆盖");
    const std::string copyPath = tempPath("copy.xlsx");
    book.saveCopy(copyPath);
    EXPECT_EQ(fileBytes(source), before);

    const Workbook copy = Workbook::open(copyPath);
    ASSERT_EQ(copy.sheetCount(), 2);
    expectSameSheets(copy.sheet(0), book.sheet(0));
    expectSameSheets(copy.sheet(1), book.sheet(1));
    std::vector<Expected> unmarked;
    for (const auto& c : writtenCells()) {
        if (c.row == 3 && c.column == 3) continue;
        unmarked.push_back({c.row, c.column, c.value, c.shown});
        EXPECT_EQ(copy.sheet(0).numberFormat(c.row, c.column), c.code ? c.code : "General");
    }
    expectCells(copy.sheet(0), unmarked);
    expectCells(copy.sheet(0), {{2, 8, text("行:2:违反唯一约束"), "行:2:违反唯一约束"},
                                {3, 3, text("覆盖"), "覆盖"}});

    const Workbook reread = Workbook::open(source);
    expectCells(reread.sheet(0), {{2, 8, kEmpty, ""}, {3, 3, number(0), "0.00"}});
}

// Dates the 1900 calendar cannot hold and error values survive as the texts they showed.
TEST(WorkbookMarks, SavedCopyOfAHandMadePackageShowsTheSameTexts) {
    Workbook book = Workbook::open(writeHandMade("copy-hand.xlsx"));
    book.markCell(0, 4, 1, "行:4:失败");
    const std::string copyPath = tempPath("copy-hand-out.xlsx");
    book.saveCopy(copyPath);
    const Workbook copy = Workbook::open(copyPath);
    EXPECT_EQ(copy.activeSheetIndex(), 1);
    expectSameSheets(copy.sheet(0), book.sheet(0));
    expectSameSheets(copy.sheet(1), book.sheet(1));
    expectCells(copy.sheet(0), {
                                   {2, 1, text("1800-01-01"), "1800-01-01"},
                                   {2, 2, text("1899-12-30"), "1899-12-30"},
                                   {2, 3, dated(0), "1900-01-00"},
                                   {2, 4, dated(day(1900, 2, 28)), "1900-02-29"},
                                   {2, 5, dated(clock(18, 0, 0)), "18:00"},
                                   {2, 6, dated(at(2024, 5, 6, 10, 30, 0)), "2024/5/6 10:30:00"},
                                   {3, 2, text("#DIV/0!"), "#DIV/0!"},
                                   {3, 4, number(0), "0.00"},
                                   {4, 1, text("行:4:失败"), "行:4:失败"},
                               });
}

// A copy counts its serials from 1900: durations of a 1904 workbook keep their hours, its times
// of day and dates their day.
TEST(WorkbookMarks, DurationsKeepTheirHoursInTheCopyOfEitherDateSystem) {
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        Parts parts = handMadeParts(date1904);
        parts[office_test::kStyles].second =
            std::string("<styleSheet xmlns=\"") + office_test::kMainNs +
            "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm:ss\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/>"
            "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts><cellXfs>"
            "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
            "<xf numFmtId=\"166\"/></cellXfs></styleSheet>";
        parts[office_test::kSheet1].second = office_test::worksheet(
            "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c>"
            "<c r=\"B1\" s=\"1\"><v>100.25</v></c><c r=\"C1\" s=\"2\"><v>0.75</v></c>"
            "<c r=\"D1\" s=\"3\"><v>1.5</v></c><c r=\"E1\" s=\"1\"><v>0.5</v></c></row>");
        const std::string source =
            tempPath(std::string("durations-") + (date1904 ? "1904" : "1900") + ".xlsx");
        writeZip(source, parts);
        const Workbook book = Workbook::open(source);
        EXPECT_EQ(book.sheet(0).displayText(1, 1), "36:00:00");
        EXPECT_EQ(book.sheet(0).displayText(1, 2), "2406:00:00");
        EXPECT_EQ(book.sheet(0).displayText(1, 5), "12:00:00");
        const std::string copyPath =
            tempPath(std::string("durations-copy-") + (date1904 ? "1904" : "1900") + ".xlsx");
        book.saveCopy(copyPath);
        const Workbook copy = Workbook::open(copyPath);
        expectSameSheets(copy.sheet(0), book.sheet(0));
        for (int column = 1; column <= 5; ++column)
            EXPECT_EQ(copy.sheet(0).value(1, column).type, CellType::DateTime) << column;
    }
}

TEST(WorkbookMarks, NeverSavesOverTheSource) {
    const std::string source = writeHandMade("never-over.xlsx");
    const std::string before = fileBytes(source);
    Workbook book = Workbook::open(source);
    book.markCell(0, 1, 1, "标记");
    const std::string sameThroughDots = testing_support::runDirectory() + "/./never-over.xlsx";
    for (const std::string& target : {source, sameThroughDots}) {
        SCOPED_TRACE(target);
        try {
            book.saveCopy(target);
            ADD_FAILURE() << "saved over the source";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), "副本不能覆盖源文件:" + target);
        }
    }
    EXPECT_EQ(fileBytes(source), before);
    const std::string unwritable = tempPath("no-such-folder/copy.xlsx");
    try {
        book.saveCopy(unwritable);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(std::string(e.what()), "文件写入失败:" + unwritable);
    }
}

// Numbers are read and written with '.', whatever the user's locale says.
TEST(Workbook, NumbersDoNotFollowTheLocale) {
    const std::string writer = writeXlsxWithWriter("locale-writer.xlsx");
    const std::string hand = writeHandMade("locale-hand.xlsx");
    bool ran = false;
    for (const char* locale : testing_support::kTestLocales) {
        testing_support::ScopedLocale scoped(locale);
        if (!scoped.active()) continue;
        ran = true;
        SCOPED_TRACE(locale);
        Workbook book = Workbook::open(writer);
        expectCells(book.sheet(0), writtenExpectations());
        expectCells(Workbook::open(hand).sheet(0), kHandMadeCells);
        const std::string copyPath = tempPath(std::string("locale-copy-") + locale + ".xlsx");
        book.saveCopy(copyPath);
        expectCells(Workbook::open(copyPath).sheet(0), writtenExpectations());
    }
    if (!ran) GTEST_SKIP() << "none of the test locales is installed";
}

// ---- .xls --------------------------------------------------------------------------------

class GridSheet final : public office::SheetSource {
public:
    explicit GridSheet(std::vector<std::vector<office::SheetCell>> rows)
        : m_rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    int columnCount() const override { return static_cast<int>(m_rows.front().size()); }
    office::SheetCell cell(int row, int column) const override {
        return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

private:
    std::vector<std::vector<office::SheetCell>> m_rows;
};

office::SheetCell xlsNumber(double v, office::NumberStyle style = office::NumberStyle::General,
                            int decimals = 0) {
    return {office::CellKind::Number, v, {}, style, decimals};
}

// Values through freexl; formats and truth values from the records freexl leaves out.
TEST(Workbook, ReadsBiff8Workbooks) {
    using office::NumberStyle;
    const office::SheetCell blank{};
    const GridSheet grid({
        {office::TextCell("名称"), office::TextCell("数量"), office::TextCell("单价"),
         office::TextCell("日期"), office::TextCell("时间"), office::TextCell("时刻")},
        {office::TextCell("苹果"), xlsNumber(12), xlsNumber(3.5, NumberStyle::Decimals, 2),
         xlsNumber(day(2024, 1, 5), NumberStyle::Date),
         xlsNumber(clock(10, 30, 15), NumberStyle::Time),
         xlsNumber(at(2024, 2, 29, 23, 59, 30), NumberStyle::DateTime)},
        {office::TextCell("梨"), xlsNumber(0), xlsNumber(0, NumberStyle::Decimals, 2),
         xlsNumber(day(1900, 3, 1), NumberStyle::Date), blank, xlsNumber(-7.25)},
        {office::SheetCell{office::CellKind::Boolean, 1, {}},
         office::SheetCell{office::CellKind::Boolean, 0, {}}, blank, blank, blank, blank},
    });
    const std::string path = tempPath("biff8.xls");
    office::WriteBiff8Workbook(grid, path);
    const Workbook book = Workbook::open(path);
    ASSERT_EQ(book.sheetCount(), 1);
    const auto& sheet = book.activeSheet();
    expectCells(sheet, {
                           {1, 1, text("名称"), "名称"},
                           {1, 6, text("时刻"), "时刻"},
                           {2, 1, text("苹果"), "苹果"},
                           {2, 2, number(12), "12"},
                           {2, 3, number(3.5), "3.50"},
                           {2, 4, dated(day(2024, 1, 5)), "2024-01-05"},
                           {2, 5, dated(clock(10, 30, 15)), "10:30:15"},
                           {2, 6, dated(at(2024, 2, 29, 23, 59, 30)), "2024-02-29 23:59:30"},
                           {3, 1, text("梨"), "梨"},
                           {3, 2, number(0), "0"},
                           {3, 3, number(0), "0.00"},
                           {3, 4, dated(day(1900, 3, 1)), "1900-03-01"},
                           {3, 5, kEmpty, ""},
                           {3, 6, number(-7.25), "-7.25"},
                           {4, 1, boolean(true), "TRUE"},
                           {4, 2, boolean(false), "FALSE"},
                       });
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 4, 6}));
    EXPECT_EQ(sheet.numberFormat(2, 3), "0.00");
    EXPECT_EQ(sheet.headerNames(1),
              (std::vector<std::string>{"名称", "数量", "单价", "日期", "时间", "时刻"}));
}

TEST(WorkbookMarks, CopyOfABiff8WorkbookIsAnXlsxWithTheMarks) {
    const GridSheet grid(
        {{office::TextCell("名称"), office::TextCell("数量")},
         {office::TextCell("苹果"), xlsNumber(day(2024, 1, 5), office::NumberStyle::Date)}});
    const std::string path = tempPath("biff8-marks.xls");
    office::WriteBiff8Workbook(grid, path);
    Workbook book = Workbook::open(path);
    book.markCell(0, 2, 3, "行:2:失败");
    const std::string copyPath = tempPath("biff8-marks-copy.xlsx");
    book.saveCopy(copyPath);
    const Workbook copy = Workbook::open(copyPath);
    expectSameSheets(copy.sheet(0), book.sheet(0));
    expectCells(copy.sheet(0), {{2, 2, dated(day(2024, 1, 5)), "2024-01-05"},
                                {2, 3, text("行:2:失败"), "行:2:失败"}});
}

}  // namespace
