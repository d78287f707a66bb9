// Workbooks written by other programs (xlwt for .xls, openpyxl for .xlsx; see
// make_workbooks.py) read as a spreadsheet program shows them: cached formula results, the
// active sheet, numbers, dates, truth values and texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
#include "platform/rtl/date_serial.h"
#include "support/script_files.h"

using office::CellType;
using office::Workbook;

namespace {

// Fixture for the workbooks made by make_workbooks.py. SetUp stops each test at once when folder()
// returns an empty name, so no test tries to open files from a folder that was never made.
class OtherProgramsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder().empty()) << "make_workbooks.py failed"; }

    // Joins the VELMORA_OFFICE_TEST_DIR macro with the script's name and asks for its
    // "other-programs" folder; every test calls this again for each path it builds.
    static std::string folder() {
        return testing_support::ScriptFolder(
            std::string(VELMORA_OFFICE_TEST_DIR) + "/make_workbooks.py", "other-programs");
    }
};

// One expected cell: a 1-based row and column, the type its value must have and the text the sheet
// displays for it.
struct Shown {
    int row;
    int column;
    CellType type;
    std::string text;
};

// Checks both the stored type and the displayed text of each listed cell. The trace names the
// place, and EXPECT lets later cells still be checked after a failure.
void expectShown(const office::Sheet& sheet, const std::vector<Shown>& cells) {
    for (const auto& c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
        EXPECT_EQ(sheet.value(c.row, c.column).type, c.type);
        EXPECT_EQ(sheet.displayText(c.row, c.column), c.text);
    }
}

TEST_F(OtherProgramsTest, XlwtWorkbookShowsFormulaResultsOfTheActiveSheet) {
    const Workbook book = Workbook::open(folder() + "/xlwt.xls");
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"说明", "数据"}));
    // ASSERT rather than EXPECT, so activeSheet() is never used on a book whose active sheet is
    // not the second one, "数据".
    ASSERT_EQ(book.activeSheetIndex(), 1);
    const office::Sheet& sheet = book.activeSheet();
    expectShown(sheet, {
                           {1, 1, CellType::Text, "名称"},
                           {2, 2, CellType::Number, "12"},
                           {2, 3, CellType::DateTime, "2024-01-05"},
                           {2, 4, CellType::Number, "25.00"},
                           {2, 5, CellType::Text, "结果文本"},
                           {2, 6, CellType::Boolean, "TRUE"},
                           {2, 7, CellType::Error, "#DIV/0!"},
                           {3, 2, CellType::Boolean, "TRUE"},
                           {3, 4, CellType::Number, "7.5"},
                           {3, 6, CellType::Boolean, "FALSE"},
                           {3, 7, CellType::Error, "#N/A"},
                           {4, 1, CellType::Number, "1"},
                           {4, 2, CellType::Number, "2"},
                           {5, 1, CellType::Text, "末行"},
                       });
    // The date cell's number equals rtl::encodeDate's value for the day, not the serial the file
    // stores.
    EXPECT_EQ(sheet.value(2, 3).number, rtl::encodeDate(2024, 1, 5));
    // A text result longer than one record goes on in CONTINUE records.
    std::string longText;
    // 9000 characters of one UTF-16 unit each: 18,000 bytes of text for a single formula result.
    for (int i = 0; i < 9000; ++i) longText += "长";
    EXPECT_EQ(sheet.value(3, 5).text, longText);
    // The cell displayed as "25.00" gets that text from the "0.00" code returned here.
    EXPECT_EQ(sheet.numberFormat(2, 4), "0.00");
    // The row of formulas holds values, so the sheet goes on to its last row.
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 5, 7}));
}

// Same two sheet names and active sheet as the xlwt book. Row 4 column 1 must read as Empty, while
// row 5 still counts toward the used range.
TEST_F(OtherProgramsTest, OpenpyxlWorkbookShowsItsActiveSheet) {
    const Workbook book = Workbook::open(folder() + "/openpyxl.xlsx");
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"说明", "数据"}));
    ASSERT_EQ(book.activeSheetIndex(), 1);
    const office::Sheet& sheet = book.activeSheet();
    expectShown(sheet, {
                           {1, 1, CellType::Text, "名称"},
                           {2, 2, CellType::Number, "12"},
                           {2, 3, CellType::Number, "3.50"},
                           {2, 4, CellType::DateTime, "2024-01-05 8:30:00"},
                           {2, 5, CellType::Boolean, "TRUE"},
                           {3, 2, CellType::Number, "-3"},
                           {3, 3, CellType::Number, " 1/8"},
                           {3, 4, CellType::DateTime, "1999/12/31"},
                           {3, 5, CellType::Boolean, "FALSE"},
                           {4, 1, CellType::Empty, ""},
                           {5, 1, CellType::Text, "末行"},
                       });
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 5, 5}));
}

// A marked copy of either reads back with the mark and the values it had.
TEST_F(OtherProgramsTest, MarkedCopiesOfBothReadBack) {
    // Each source, .xls or .xlsx, is saved as an .xlsx copy. markCell's first argument is the
    // sheet index (1, the active sheet), so the mark lands at row 2 column 9 of that sheet. The
    // copy must keep the active index, the mark and the cells that were already there.
    for (const char* name : {"xlwt.xls", "openpyxl.xlsx"}) {
        SCOPED_TRACE(name);
        Workbook book = Workbook::open(folder() + "/" + name);
        book.markCell(1, 2, 9, "行:2:失败");
        const std::string copyPath = folder() + "/" + name + "-copy.xlsx";
        book.saveCopy(copyPath);
        const Workbook copy = Workbook::open(copyPath);
        EXPECT_EQ(copy.activeSheetIndex(), 1);
        expectShown(copy.activeSheet(), {{2, 9, CellType::Text, "行:2:失败"},
                                         {2, 2, CellType::Number, "12"},
                                         {5, 1, CellType::Text, "末行"}});
    }
}

}  // namespace
