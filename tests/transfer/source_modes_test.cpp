// The engine reading other sources: an ODBC database (through the SQLite driver, standing in
// for SQL Server) and the active sheet of a real workbook.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <xlsxwriter.h>

#include <filesystem>

#include "platform/odbc/connection.h"
#include "platform/office/workbook.h"
#include "support/temp_database.h"
#include "transfer/odbc_source.h"
#include "transfer/transfer_engine.h"
#include "transfer/workbook_sheet.h"
#include "transfer_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDatabase;
using transfer::ColumnEntry;
using transfer_testing::Chosen;
using transfer_testing::RecordingHost;
using transfer_testing::Rows;
using Lines = std::vector<std::string>;

// The ODBC driver is named by its library path in the Driver attribute of the connection string
// rather than by a registered driver name.
const char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Builds a path in the run directory's transfer_sources folder and creates that folder if needed.
// It deletes any file already at the path, so each test starts from a new database or workbook.
// fs::remove returns false without throwing when no file is there.
fs::path freshPath(const std::string& name) {
    const fs::path dir = fs::path(testing_support::runDirectory()) / "transfer_sources";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    fs::remove(path);
    return path;
}

// Holds two databases. The source is SQLite reached over ODBC. The target has the same tables but
// is stricter, with not-null keys and a reference from item.order_id to orders.
class OdbcSourceTest : public ::testing::Test {
protected:
    // The target schema is created by TempDatabase, and the source is created and filled over
    // ODBC. The extra source table "odd]name" has a closing bracket in its name so the tests can
    // exercise name quoting.
    OdbcSourceTest()
        : target("create table orders (id integer not null primary key, name varchar(20));"
                 "create table item (id integer not null primary key,"
                 " order_id integer references orders(id), qty numeric(9,2), born date)") {
        // The SQLite driver reads attribute values raw; the path holds no ";".
        sqlite.connect(std::string("Driver=") + kSqliteDriver + ";Database=" +
                       freshPath("source.db").string());
        // Item 10 has a zero amount and the date 1899-12-30. Item 11 has a one-place fraction and
        // a date before 1900. The copy test checks that these values survive unchanged.
        for (const char* sql :
             {"create table orders (id integer primary key, name varchar(20))",
              "create table item (id integer primary key, order_id integer, qty numeric(9,2),"
              " born date)",
              "create table \"odd]name\" (x integer)",
              "insert into orders values (1, 'one')",
              "insert into item values (10, 1, '0.00', '1899-12-30')",
              "insert into item values (11, 1, '12.5', '1800-01-01')",
              "insert into \"odd]name\" values (3)"})
            sqlite.executeScalar(sql);
    }

    odbc::Connection sqlite;
    TempDatabase target;
    // Collects every log line the engine writes in host.lines and the progress text in host.panel;
    // the tests compare both exactly.
    RecordingHost host;
};

// Names come back sorted, not in creation order. quoteName wraps a name in brackets and doubles
// any closing bracket, so odd]name becomes [odd]]name].
TEST_F(OdbcSourceTest, ListsTablesAndColumnsInNameOrder) {
    transfer::OdbcSource source(sqlite);
    EXPECT_EQ(source.tableNames(), (Lines{"item", "odd]name", "orders"}));
    EXPECT_EQ(source.columnNames("item"), (Lines{"born", "id", "order_id", "qty"}));
    EXPECT_EQ(source.quoteName("odd]name"), "[odd]]name]");
}

// Only two summary lines appear, so the plan entry for odd]name produces no copy. orders is copied
// before item even though it is listed after it, which matches the target's reference from item to
// orders.
TEST_F(OdbcSourceTest, CopiesTablesWithValuesKeptAndNamesQuoted) {
    transfer::OdbcSource source(sqlite);
    std::vector<ColumnEntry> columns = {{transfer::Choice::Yes, "odd]name", "x", "ID", ""}};
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(source,
                       transfer::PlanTableTransfer(target.connection(),
                                                   {Chosen("item", "ITEM"), Chosen("orders", "ORDERS"),
                                                    {true, "odd]name", false, "item"}}),
                       columns, {});
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{
        "0001：从表 orders 接转数据至表 ORDERS 记录：1　成功：1 失败：0",
        "0002：从表 item 接转数据至表 ITEM 记录：2　成功：2 失败：0"}));
    // The value 12.5 reads back with two decimals, as the target's numeric(9,2) column stores it.
    // Both early dates arrive unchanged.
    EXPECT_EQ(Rows(target.connection(), "select id, order_id, qty, born from item order by id"),
              (Lines{"10|1|0.00|1899-12-30", "11|1|12.50|1800-01-01"}));
}

// The query adds 5 to each id, so order 1 arrives as 6. The third argument names the target table,
// which the summary reports as ORDERS.
TEST_F(OdbcSourceTest, ReadsAQuery) {
    transfer::OdbcSource source(sqlite);
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(source, "select id + 5 as id, name from orders", "orders",
                      transfer::ListSourceColumns({"id", "name"}, {"ID", "NAME"}));
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"从查询导入数据至表 ORDERS 记录：1　成功：1 失败：0"}));
    EXPECT_EQ(Rows(target.connection(), "select id, name from orders"), (Lines{"6|one"}));
}

// An ODBC query's columns of one name are listed apart, and a fraction fails its row in an
// integer column rather than arriving rounded.
TEST_F(OdbcSourceTest, ReadsColumnsOfOneNameApartAndRefusesFractionsInIntegers) {
    // select reports fields in query order. The second field named id is renamed id_1 rather than
    // merged with the first.
    transfer::OdbcSource source(sqlite);
    std::vector<std::string> names;
    const std::unique_ptr<transfer::SourceRows> listed =
        source.select("select id, qty, order_id as id from item");
    for (const transfer::SourceField& field : listed->fields()) names.push_back(field.name);
    EXPECT_EQ(names, (Lines{"id", "qty", "id_1"}));
    transfer::TransferEngine engine(target.connection(), host);
    // qty feeds the integer ID. Item 10's 0.00 is whole and goes in as 0 with name 10. Item 11's
    // 12.5 is refused as query row 2 instead of being rounded.
    engine.startQuery(source, "select qty as id, id as name from item order by item.id", "orders",
                      transfer::ListSourceColumns({"id", "name"}, {"ID", "NAME"}));
    engine.runToEnd();
    EXPECT_EQ(
        host.lines,
        (Lines{"--从表  接转数据至表 ORDERS在行:2 处失败: 转换成数字出错,字段名:ID,字段值:12.5",
               "从查询导入数据至表 ORDERS 记录：2　成功：1 失败：1"}));
    EXPECT_EQ(Rows(target.connection(), "select id, name from orders"), (Lines{"0|10"}));
}

// A sheet: header in row 2, data below; row 4 repeats a key, row 6 is empty and ends the import
// before row 7.
std::string writeSheet() {
    // libxlsxwriter indexes rows and columns from zero, so index 1 is sheet row 2. Index 3 repeats
    // key 1, index 4 puts "abc" under amount, index 5 stays empty, and index 6 holds 9, which must
    // never be imported.
    const std::string path = freshPath("people.xlsx").string();
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "人员");
    lxw_format* dated = workbook_add_format(book);
    format_set_num_format(dated, "yyyy/m/d");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    worksheet_write_string(sheet, 0, 0, "人员名单", nullptr);
    const char* header[] = {"id", "Name", "born", "amount", "note"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c), header[c], nullptr);
    // A leap day, used to check that a formatted workbook date converts to 2024-02-29.
    lxw_datetime born = {2024, 2, 29, 0, 0, 0};
    worksheet_write_number(sheet, 2, 0, 1, nullptr);
    // The surrounding spaces are expected to reach the database intact.
    worksheet_write_string(sheet, 2, 1, " 张三 ", nullptr);
    worksheet_write_datetime(sheet, 2, 2, &born, dated);
    worksheet_write_number(sheet, 2, 3, 0, money);
    worksheet_write_number(sheet, 3, 0, 1, nullptr);
    worksheet_write_string(sheet, 3, 1, "李四", nullptr);
    worksheet_write_number(sheet, 4, 0, 3, nullptr);
    worksheet_write_string(sheet, 4, 3, "abc", nullptr);
    worksheet_write_number(sheet, 6, 0, 9, nullptr);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

TEST(SheetMode, ImportsRowsUntilAnEmptyOneAndMarksRefusedRowsInACopy) {
    TempDatabase target("create table people (id integer not null primary key, name varchar(10),"
                        " born date, amount numeric(9,2))");
    const std::string path = writeSheet();
    office::Workbook workbook = office::Workbook::open(path);
    transfer::WorkbookSheet sheet(workbook);
    // Sheet row 2 is numbered from one here and holds the header written at index 1.
    ASSERT_EQ(sheet.headerNames(2), (Lines{"id", "Name", "born", "amount", "note"}));
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "People",
                      transfer::ListSourceColumns(sheet.headerNames(2), {"AMOUNT", "BORN", "ID", "NAME"}),
                      2, 6);
    engine.runToEnd();
    // The four lines are: the unmatched note column, row 4's duplicate key, row 5's bad number,
    // and the summary. The summary counts 3 records because the empty row 6 stops reading. Row 4's
    // message comes from the database, so only its prefix is checked.
    ASSERT_EQ(host.lines.size(), 4u);
    EXPECT_EQ(host.lines[0], "来源字段:note,不存在与目标表:PEOPLE之中");
    EXPECT_EQ(host.lines[1].rfind("行:4:", 0), 0u) << host.lines[1];
    EXPECT_EQ(host.lines[2], "--从表  接转数据至表 PEOPLE在行:5 处失败: 转换成数字出错,字段名:AMOUNT,字段值:abc");
    EXPECT_EQ(host.lines[3], "导入数据至表 PEOPLE 记录：3　成功：1 失败：2");
    EXPECT_EQ(Rows(target.connection(), "select id, name, born, amount from people order by id"),
              (Lines{"1| 张三 |2024-02-29|0.00"}));

    // The refused row and the row with a value that is no number are marked; nothing else.
    ASSERT_EQ(workbook.marks().size(), 2u);
    // Marks use one-based sheet rows. Column 6 lies just past the five header columns.
    EXPECT_EQ(workbook.marks()[0].row, 4);
    EXPECT_EQ(workbook.marks()[0].column, 6);
    EXPECT_EQ(workbook.marks()[1].row, 5);
    EXPECT_EQ(workbook.marks()[1].text, "转换成数字出错,字段名:AMOUNT,字段值:abc");
    const std::string copy = freshPath("people_marked.xlsx").string();
    // The marks are written only into the copy. The copy shows row 4's message at column 6, while
    // the original file at path stays blank there.
    workbook.saveCopy(copy);
    EXPECT_EQ(office::Workbook::open(copy).activeSheet().displayText(4, 6),
              workbook.marks()[0].text);
    EXPECT_EQ(office::Workbook::open(path).activeSheet().displayText(4, 6), "");
}

TEST(SheetMode, StepsCanPauseAndGoOnWithOneSummary) {
    // Header ID is in row 1 with values 1 to 3 below it, so three records are expected.
    TempDatabase target("create table people (id integer, name varchar(10))");
    const std::string path = freshPath("short.xlsx").string();
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "ID", nullptr);
    for (int r = 1; r <= 3; ++r) worksheet_write_number(ws, static_cast<lxw_row_t>(r), 0, r, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    office::Workbook workbook = office::Workbook::open(path);
    transfer::WorkbookSheet sheet(workbook);
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "PEOPLE", transfer::ListSourceColumns({"ID"}, {"ID"}), 1, 0);
    // A single step returns true while work remains and updates only the panel. The summary line
    // is not written yet, so no lines appear.
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(host.panel, "进度: 2 / 100");
    EXPECT_TRUE(host.lines.empty());
    // The run continues from where the step stopped and writes one summary covering all three
    // rows.
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"导入数据至表 PEOPLE 记录：3　成功：3 失败：0"}));
}

// The workbook's own booleans and the words true and false go into a BOOLEAN column; a required
// column left null fails its row without a mark.
TEST(SheetMode, BooleansIntoABooleanColumn) {
    // flag is not null, so row 6, which has an id but no flag, has to fail.
    TempDatabase target("create table flags (id integer, flag boolean not null)");
    const std::string path = freshPath("flags.xlsx").string();
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "id", nullptr);
    worksheet_write_string(ws, 0, 1, "flag", nullptr);
    for (int r = 1; r <= 5; ++r)
        worksheet_write_number(ws, static_cast<lxw_row_t>(r), 0, r, nullptr);
    worksheet_write_boolean(ws, 1, 1, 1, nullptr);
    worksheet_write_boolean(ws, 2, 1, 0, nullptr);
    // The written words are "true" and "False". The expected True and False show that the case of
    // the word does not matter.
    worksheet_write_string(ws, 3, 1, "true", nullptr);
    worksheet_write_string(ws, 4, 1, "False", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    office::Workbook workbook = office::Workbook::open(path);
    transfer::WorkbookSheet sheet(workbook);
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startSheet(sheet, "FLAGS", transfer::ListSourceColumns({"id", "flag"}, {"FLAG", "ID"}),
                      1, 3);
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"--从表  接转数据至表 FLAGS在行:6 处失败: 字段FLAG不能为空!",
                                 "导入数据至表 FLAGS 记录：5　成功：4 失败：1"}));
    // Booleans read back as True or False, whether they came from the workbook's own boolean cells
    // or from words.
    EXPECT_EQ(Rows(target.connection(), "select id, flag from flags order by id"),
              (Lines{"1|True", "2|False", "3|True", "4|False"}));
    // The not-null failure leaves no mark, unlike the number-conversion failure in the first sheet
    // test.
    EXPECT_TRUE(workbook.marks().empty());
}

}  // namespace
