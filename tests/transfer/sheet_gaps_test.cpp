// Sheet cells with no value, no valid value or no computed value, read into a table: a blank
// cell is null whatever its type; a date text that names no date, a boolean other than 1 or 0
// and a formula without its result fail their row naming the cell, and never end the import
// as an empty row would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/office/hand_made_package.h"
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
using Lines = std::vector<std::string>;

// The hand-made package with `rows` as the cells of its first sheet, "导入", made active.
std::string sheetOf(const std::string& name, const std::string& rows) {
    office_test::Parts parts = office_test::handMadeParts(false);
    std::string& book = parts[office_test::kWorkbook].second;
    book.replace(book.find("activeTab=\"1\""), 13, "activeTab=\"0\"");
    parts[office_test::kSheet1].second = office_test::worksheet(rows);
    const std::string path = office_test::tempPath(name);
    office_test::writeZip(path, parts);
    return path;
}

std::string row(int r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

std::string text(const std::string& t) {
    return "<c t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
}
std::string number(const std::string& v) { return "<c><v>" + v + "</v></c>"; }
std::string iso(const std::string& v) { return "<c t=\"d\"><v>" + v + "</v></c>"; }
const std::string kNoResult = "<c><f>1+1</f></c>";

// Runs the sheet into T (id, name, born, at_time, amount), marking refused rows in column 6.
struct SheetRun {
    explicit SheetRun(const std::string& path)
        : target(
              "create table t (id integer, name varchar(20), born date, at_time time,"
              " amount double precision)"),
          workbook(office::Workbook::open(path)) {
        transfer::WorkbookSheet sheet(workbook);
        const Lines names = sheet.headerNames(1);
        transfer::TransferEngine engine(target.connection(), host);
        engine.startSheet(sheet, "T", transfer::ListSourceColumns(names, names), 1, 6);
        engine.runToEnd();
    }
    Lines rows() { return Rows(target.connection(), "select * from t order by id"); }

    TempDatabase target;
    office::Workbook workbook;
    RecordingHost host;
};

const std::string kHeader =
    row(1, text("id") + text("name") + text("born") + text("at_time") + text("amount"));
const std::string kFailed = "--从表  接转数据至表 T在行:";

TEST(SheetGaps, BlankCellsAreNullAndInvalidDatesFailTheirRow) {
    SheetRun run(sheetOf(
        "gaps.xlsx",
        kHeader +
            row(2, number("1") + text("a") + iso("2024-05-06") + iso("10:30:00") + number("1.5")) +
            row(3, number("4") + text("d") + iso("2024-02-30")) +
            row(4, number("5") + "<c t=\"b\"/>" + iso("T25:00:00")) +
            row(5, number("6") + "<c t=\"b\"/><c t=\"s\"/><c><v></v></c>" + number("1e-400")) +
            row(6, number("7") + "<c t=\"e\"/>" + iso("2024-05-06T24:00:00") + iso("T08:15")) +
            row(7, number("8") + text("h") + iso("2024-05-06T24:30:00")) +
            row(8, number("9") + "<c t=\"b\"><v>2</v></c>") +
            row(9, number("10") + "<c t=\"b\"><v>1</v></c>")));
    EXPECT_EQ(run.host.lines,
              (Lines{kFailed + "3 处失败: 单元格导入!C3不是有效的日期或时间:2024-02-30",
                     kFailed + "4 处失败: 单元格导入!C4不是有效的日期或时间:T25:00:00",
                     kFailed + "7 处失败: 单元格导入!C7不是有效的日期或时间:2024-05-06T24:30:00",
                     kFailed + "8 处失败: 单元格导入!B8不是有效的逻辑值:2",
                     "导入数据至表 T 记录：8　成功：4 失败：4"}));
    EXPECT_EQ(run.rows(), (Lines{"1|a|2024-05-06|10:30:00|1.5", "6|<null>|<null>|<null>|0",
                                 "7|<null>|2024-05-07|08:15:00|<null>", "10|TRUE|<null>|<null>|<null>"}));
    // The reason marks its row, as a value that cannot be converted does.
    ASSERT_EQ(run.workbook.marks().size(), 4u);
    EXPECT_EQ(run.workbook.marks()[0].row, 3);
    EXPECT_EQ(run.workbook.marks()[0].column, 6);
    EXPECT_EQ(run.workbook.marks()[0].text, "单元格导入!C3不是有效的日期或时间:2024-02-30");
}

// A program that does not calculate saves formulas without their values.
TEST(SheetGaps, FormulasWithoutAComputedValueFailTheirRowAndEndNothing) {
    SheetRun run(sheetOf(
        "uncalculated.xlsx",
        kHeader + row(2, number("1") + text("a")) + row(3, number("2") + kNoResult) +
            row(4, kNoResult + kNoResult + kNoResult + kNoResult + kNoResult) +
            row(5, number("3") + "<c><f>B5</f><v></v></c>") + row(6, number("4") + text("d")) +
            row(8, number("99") + text("after the empty row"))));
    EXPECT_EQ(run.host.lines, (Lines{kFailed + "3 处失败: 单元格导入!B3的公式没有计算结果",
                                     kFailed + "4 处失败: 单元格导入!A4的公式没有计算结果",
                                     kFailed + "5 处失败: 单元格导入!B5的公式没有计算结果",
                                     "导入数据至表 T 记录：5　成功：2 失败：3"}));
    EXPECT_EQ(run.rows(), (Lines{"1|a|<null>|<null>|<null>", "4|d|<null>|<null>|<null>"}));
    EXPECT_EQ(run.workbook.marks().size(), 3u);
}

// A title that is a formula without its value names no column: the titles are refused naming
// it, rather than ending there with its column left out. After the titles' end it is no title.
TEST(SheetGaps, ATitleFormulaWithoutAValueIsRefusedNamingTheCell) {
    office::Workbook untitled = office::Workbook::open(
        sheetOf("untitled.xlsx", row(1, text("id") + kNoResult + text("born")) +
                                     row(2, number("1") + number("2") + number("3"))));
    try {
        transfer::WorkbookSheet(untitled).headerNames(1);
        ADD_FAILURE() << "the titles were read";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "单元格导入!B1的公式没有计算结果");
    }
    office::Workbook ended = office::Workbook::open(
        sheetOf("titles_ended.xlsx", row(1, text("id") + text(" ") + kNoResult)));
    EXPECT_EQ(transfer::WorkbookSheet(ended).headerNames(1), (Lines{"id"}));
}

// A chart, dialog or macro sheet as the active sheet holds no rows: its titles and a run of it
// are refused with what it is, before anything is logged or copied, rather than importing
// nothing as if that were all. The rows are on the worksheet after it.
TEST(SheetGaps, AChartDialogOrMacroSheetIsNoSheetToImport) {
    const std::string folder = testing_support::ScriptFolder(
        std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_chart_sheets.py", "chart-sheets");
    ASSERT_FALSE(folder.empty()) << "make_chart_sheets.py failed";
    TempDatabase target("create table t (id integer, name varchar(20))");
    const struct {
        const char* file;
        const char* refusal;
    } cases[] = {
        {"chart.xlsx", "活动页是图表,不是工作表:Chart1"},
        {"chart.xls", "活动页是图表,不是工作表:Chart1"},
        {"dialog.xls", "活动页是对话框,不是工作表:Dialog1"},
        {"macro.xls", "活动页是宏表,不是工作表:Macro1"},
    };
    const Lines names = {"ID", "NAME"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        office::Workbook workbook = office::Workbook::open(folder + "/" + c.file);
        EXPECT_EQ(workbook.sheet(1).displayText(3, 2), "b");
        transfer::WorkbookSheet sheet(workbook);
        try {
            sheet.headerNames(1);
            ADD_FAILURE() << "the titles were read";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        RecordingHost host;
        transfer::TransferEngine engine(target.connection(), host);
        try {
            engine.startSheet(sheet, "T", transfer::ListSourceColumns(names, names), 1, 0);
            engine.runToEnd();
            ADD_FAILURE() << "the sheet was run";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        EXPECT_EQ(host.lines, Lines{});
        EXPECT_EQ(Rows(target.connection(), "select count(*) from t"), Lines{"0"});
    }
}

// openpyxl saves formulas with empty values, and with iso_dates its dates and times as texts.
TEST(SheetGaps, AWorkbookOfAProgramThatDoesNotCalculate) {
    const std::string folder = testing_support::ScriptFolder(
        std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_uncalculated_sheet.py", "uncalculated");
    ASSERT_FALSE(folder.empty()) << "make_uncalculated_sheet.py failed";
    TempDatabase target(
        "create table t (id integer, name varchar(20), stamp timestamp, at_time time)");
    office::Workbook workbook = office::Workbook::open(folder + "/uncalculated.xlsx");
    transfer::WorkbookSheet sheet(workbook);
    const Lines names = sheet.headerNames(1);
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "T", transfer::ListSourceColumns(names, names), 1, 0);
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{kFailed + "2 处失败: 单元格数据!B2的公式没有计算结果",
                                 kFailed + "3 处失败: 单元格数据!A3的公式没有计算结果",
                                 "导入数据至表 T 记录：3　成功：1 失败：2"}));
    EXPECT_EQ(Rows(target.connection(), "select * from t"),
              (Lines{"3|c|2024-05-06 10:30:00|08:15:30"}));
}

}  // namespace
