// The engine against real databases: Firebird to Firebird in the table and query modes.
#include "transfer/transfer_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/temp_database.h"
#include "transfer/field_map.h"
#include "transfer/firebird_catalog.h"
#include "transfer/firebird_source.h"
#include "transfer/target_table.h"
#include "transfer_fixture.h"

namespace {

using testing_support::TempDatabase;
using transfer::ColumnEntry;
using transfer::TableEntry;
using transfer_testing::Attach;
using transfer_testing::Chosen;
using transfer_testing::Count;
using transfer_testing::RecordingHost;
using transfer_testing::Rows;
using Lines = std::vector<std::string>;

const char kOrdersDdl[] =
    "create table orders (id integer not null primary key, name varchar(20));"
    "create table item (id integer not null primary key, order_id integer references orders(id),"
    " qty numeric(9,2), born date, stamp timestamp)";

class TableMode : public ::testing::Test {
protected:
    TableMode() : source(kOrdersDdl), target(kOrdersDdl) {}

    void run(const std::vector<TableEntry>& list, std::vector<ColumnEntry> columns = {},
             transfer::TableModeOptions options = {}) {
        transfer::FirebirdSource from(source.connection());
        transfer::TransferEngine engine(target.connection(), host);
        engine.startTables(from, transfer::PlanTableTransfer(target.connection(), list),
                           std::move(columns), std::move(options));
        engine.runToEnd();
    }

    TempDatabase source;
    TempDatabase target;
    RecordingHost host;
};

TEST_F(TableMode, CopiesParentsFirstWhateverTheListOrder) {
    source.run("insert into orders values (1, 'one');"
               "insert into orders values (2, 'two');"
               "insert into item (id, order_id) values (10, 2)");
    run({Chosen("ITEM", "ITEM"), Chosen("ORDERS", "ORDERS")});
    EXPECT_EQ(host.lines, (Lines{
        "0001：从表 ORDERS 接转数据至表 ORDERS 记录：2　成功：2 失败：0",
        "0002：从表 ITEM 接转数据至表 ITEM 记录：1　成功：1 失败：0"}));
    EXPECT_EQ(Rows(target.connection(), "select id, order_id from item"), (Lines{"10|2"}));
    EXPECT_EQ(host.panel, "进度:(ITEM)1 / 1");
}

TEST_F(TableMode, EmptiesChildrenFirstAndAllBeforeCopying) {
    target.run("insert into orders values (7, 'old');"
               "insert into item (id, order_id) values (70, 7);"
               "insert into item (id, order_id) values (71, 7)");
    source.run("insert into orders values (1, 'new');"
               "insert into item (id, order_id) values (10, 1)");
    run({Chosen("ORDERS", "ORDERS", true), Chosen("ITEM", "ITEM", true)});
    EXPECT_EQ(host.lines, (Lines{
        "0002：删除数据 ITEM 行数: 2",
        "0001：删除数据 ORDERS 行数: 1",
        "0001：从表 ORDERS 接转数据至表 ORDERS 记录：1　成功：1 失败：0",
        "0002：从表 ITEM 接转数据至表 ITEM 记录：1　成功：1 失败：0"}));
    EXPECT_EQ(Rows(target.connection(), "select id, name from orders"), (Lines{"1|new"}));
}

TEST_F(TableMode, DeleteOnlyEmptiesTheMarkedTablesAndCopiesNothing) {
    target.run("insert into orders values (7, 'old'); insert into item (id) values (70)");
    source.run("insert into orders values (1, 'new')");
    run({Chosen("ORDERS", "ORDERS", false), Chosen("ITEM", "ITEM", true)}, {},
        {"", "where id > 0", true});
    EXPECT_EQ(host.lines, (Lines{"0002：删除数据 ITEM 行数: 1"}));
    EXPECT_EQ(Rows(target.connection(), "select id from orders"), (Lines{"7"}));
}

TEST_F(TableMode, AFailingDeleteEndsTheRun) {
    target.run("insert into orders values (7, 'old'); insert into item (id, order_id) values (70, 7)");
    source.run("insert into orders values (1, 'new')");
    run({Chosen("ORDERS", "ORDERS", true), Chosen("ITEM", "ITEM")});
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].rfind("0001：删除数据 ORDERS 失败: ", 0), 0u) << host.lines[0];
    EXPECT_EQ(host.failures, Lines{host.lines[0]});
    EXPECT_EQ(Rows(target.connection(), "select id from orders"), (Lines{"7"}));
}

TEST_F(TableMode, ValuesKeepTheirNature) {
    source.run("insert into orders values (1, '  padded ');"
               "insert into item values (1, 1, 0.00, '1899-12-30', '1800-01-01 12:34:56');"
               "insert into item values (2, 1, 12.5, '1800-01-01', null)");
    run({Chosen("ORDERS", "ORDERS"), Chosen("ITEM", "ITEM")});
    EXPECT_EQ(Rows(target.connection(), "select id, qty, born, stamp from item order by id"),
              (Lines{"1|0.00|1899-12-30|1800-01-01 12:34:56", "2|12.50|1800-01-01|<null>"}));
    EXPECT_EQ(Rows(target.connection(), "select '[' || name || ']' from orders"),
              (Lines{"[  padded ]"}));
}

TEST_F(TableMode, RowsTheTargetRefusesAreLoggedAndCounted) {
    target.run("insert into orders values (2, 'taken')");
    source.run("insert into orders values (1, 'a'); insert into orders values (2, 'b');"
               "insert into orders values (3, 'c')");
    run({Chosen("ORDERS", "ORDERS")});
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[0].rfind("--从表 ORDERS 接转数据至表 ORDERS在行:2 处失败: ", 0), 0u)
        << host.lines[0];
    EXPECT_EQ(host.lines[1], "0001：从表 ORDERS 接转数据至表 ORDERS 记录：3　成功：2 失败：1");
}

TEST_F(TableMode, MappingRowsChooseColumnsAndTargets) {
    source.run("insert into orders values (1, 'one')");
    std::vector<ColumnEntry> columns;
    columns.push_back({transfer::Choice::Yes, "ORDERS", "ID", "", ""});
    columns.push_back({transfer::Choice::Yes, "ORDERS", "ID", " name ", ""});  // typed target
    columns.push_back({transfer::Choice::No, "ORDERS", "NAME", "", ""});
    run({Chosen("ORDERS", "ORDERS")}, columns);
    EXPECT_EQ(Rows(target.connection(), "select id, name from orders"), (Lines{"1|1"}));
}

// A mapping row whose target column the table lacks fails that table, with the database's
// error for the column; the run goes on with the next table.
TEST_F(TableMode, AMappedTargetColumnTheTableLacksFailsTheTable) {
    source.run("insert into orders values (1, 'one'); insert into item (id) values (10)");
    std::vector<ColumnEntry> columns;
    columns.push_back({transfer::Choice::Yes, "ORDERS", "ID", "", ""});
    columns.push_back({transfer::Choice::Yes, "ORDERS", "NAME", "nick", ""});
    run({Chosen("ORDERS", "ORDERS"), Chosen("ITEM", "ITEM")}, columns);
    ASSERT_EQ(host.lines.size(), 2u);
    const std::string failed = "0001：从表 ORDERS 接转数据至表 ORDERS 失败: ";
    EXPECT_EQ(host.lines[0].rfind(failed, 0), 0u) << host.lines[0];
    EXPECT_NE(host.lines[0].find("nick", failed.size()), std::string::npos) << host.lines[0];
    EXPECT_EQ(host.lines[1], "0002：从表 ITEM 接转数据至表 ITEM 记录：1　成功：1 失败：0");
    EXPECT_EQ(Count(target.connection(), "orders"), "0");
    EXPECT_EQ(Count(target.connection(), "item"), "1");
}

TEST_F(TableMode, AConditionFiltersCountAndSelect) {
    source.run("insert into orders values (1, 'a'); insert into orders values (2, 'b')");
    run({Chosen("ORDERS", "ORDERS")}, {}, {"where id > 1", "", false});
    EXPECT_EQ(host.maximum, 1);
    EXPECT_EQ(Rows(target.connection(), "select id from orders"), (Lines{"2"}));
}

TEST_F(TableMode, ATableThatCannotBeReadCostsThatTableOnly) {
    source.run("insert into item (id) values (5)");
    run({Chosen("NOSUCH", "ORDERS"), Chosen("ITEM", "ITEM")});
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[0].rfind("0001：从表 NOSUCH 接转数据至表 ORDERS 失败: ", 0), 0u)
        << host.lines[0];
    EXPECT_EQ(host.lines[1], "0002：从表 ITEM 接转数据至表 ITEM 记录：1　成功：1 失败：0");
}

TEST_F(TableMode, PausingBetweenStepsGoesOnWhereItStopped) {
    source.run("insert into orders values (1, 'a'); insert into orders values (2, 'b');"
               "insert into orders values (3, 'c')");
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(from, transfer::PlanTableTransfer(target.connection(), {Chosen("ORDERS", "ORDERS")}), {}, {});
    ASSERT_TRUE(engine.step());  // the table starts
    EXPECT_EQ(host.panel, "进度:(ORDERS): 0 / 3");
    ASSERT_TRUE(engine.step());  // row 1
    EXPECT_EQ(host.panel, "进度:(ORDERS)1 / 3");
    EXPECT_EQ(Rows(target.connection(), "select count(*) from orders"), (Lines{"1"}));
    engine.runToEnd();
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(host.lines, (Lines{"0001：从表 ORDERS 接转数据至表 ORDERS 记录：3　成功：3 失败：0"}));
}

// Tables whose names only quotes can write: lower-case and reserved names, in both databases.
TEST(TableModeNames, QuotedNamesAndLowerCaseSourcesWithTheirMapping) {
    const char ddl[] = "create table \"lower\" (\"id\" integer, \"Value\" varchar(10));"
                       "create table \"ORDER\" (ID integer, \"VALUE\" varchar(10))";
    TempDatabase source(ddl), target(ddl);
    source.run("insert into \"lower\" values (1, 'x')");
    std::vector<ColumnEntry> columns = {{transfer::Choice::Yes, "lower", "id", "ID", ""},
                                        {transfer::Choice::Yes, "lower", "Value", "value", ""}};
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(from, transfer::PlanTableTransfer(target.connection(), {Chosen("lower", "order")}),
                       columns, {});
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"0001：从表 lower 接转数据至表 ORDER 记录：1　成功：1 失败：0"}));
    EXPECT_EQ(Rows(target.connection(), "select id, \"VALUE\" from \"ORDER\""), (Lines{"1|x"}));
}

TEST(TableModeColumns, UnmatchedSourceColumnsAreReportedOnceAndUnconvertibleRowsFail) {
    TempDatabase source(
        "create table t (id integer, extra integer, code varchar(5), amount varchar(9),"
        " born varchar(12))");
    TempDatabase target(
        "create table t (id integer, code integer not null, amount numeric(9,2),"
        " twice computed by (amount * 2), born date)");
    source.run(
        "insert into t values (1, 9, '5', '2.5', '2024-02-29');"
        "insert into t values (2, 9, 'x', '0.0', null);"
        "insert into t values (3, 9, '7', 'abc', null);"
        "insert into t values (4, 9, null, '1', null);"
        "insert into t values (5, 9, '8', '1', 'someday')");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(from, transfer::PlanTableTransfer(target.connection(), {Chosen("T", "T")}), {}, {});
    engine.runToEnd();
    EXPECT_EQ(
        host.lines,
        (Lines{"--来源表:T,来源字段:EXTRA,不存在与目标表:T之中",
               "--从表 T 接转数据至表 T在行:2 处失败: 转换成数字出错,字段名:CODE,字段值:x",
               "--从表 T 接转数据至表 T在行:3 处失败: 转换成数字出错,字段名:AMOUNT,字段值:abc",
               "--从表 T 接转数据至表 T在行:4 处失败: 字段CODE不能为空!",
               "--从表 T 接转数据至表 T在行:5 处失败: 转换成时间出错,字段名:BORN,字段值:someday",
               "0001：从表 T 接转数据至表 T 记录：5　成功：1 失败：4"}));
    EXPECT_EQ(Rows(target.connection(), "select id, code, amount, born from t"),
              (Lines{"1|5|2.50|2024-02-29"}));
}

// Both modes that read a database: texts arrive as they were, blanks and all; a CHAR source's
// padding goes, and a CHAR target pads again.
TEST(TextValues, GoAcrossExactly) {
    TempDatabase source("create table t (id integer, v varchar(12), c char(4), cv char(4))");
    TempDatabase target("create table t (id integer, v varchar(12), c char(4), cv varchar(6))");
    source.run(
        "insert into t values (1, '  padded  ', ' x', ' y');"
        "insert into t values (2, ' ', '', '    ')");
    struct Case {
        const char* mode;
        std::function<void(transfer::TransferEngine&, transfer::FirebirdSource&)> start;
    };
    const Case cases[] = {
        {"table mode",
         [&](transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
             engine.startTables(
                 from, transfer::PlanTableTransfer(target.connection(), {Chosen("T", "T", true)}),
                 {}, {});
         }},
        {"query mode",
         [&](transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
             target.run("delete from t");
             engine.startQuery(
                 from, "select id, v, c, cv from t", "T",
                 transfer::ListSourceColumns({"ID", "V", "C", "CV"}, {"C", "CV", "ID", "V"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingHost host;
        transfer::FirebirdSource from(source.connection());
        transfer::TransferEngine engine(target.connection(), host);
        c.start(engine, from);
        engine.runToEnd();
        EXPECT_EQ(Rows(target.connection(),
                       "select '[' || v || '][' || c || '][' || cv || ']' from t order by id"),
                  (Lines{"[  padded  ][ x  ][ y]", "[ ][    ][]"}));
    }
}

// A column whose name begins with a blank is a column of its own beside the one without it:
// read from the catalog for a mapping, stored and shown again; read from a query's description;
// chosen as a target. A typed target column loses its blanks.
TEST(ColumnNames, ABlankThatBeginsANameIsKept) {
    const char ddl[] = "create table t (\" c\" varchar(10), \"c\" varchar(10), id integer)";
    TempDatabase source(ddl), target(ddl);
    source.run("insert into t values ('lead', 'plain', 1)");
    const std::vector<std::string> targetColumns =
        transfer::TableColumnNames(target.connection(), "T");
    using Start = std::function<void(transfer::TransferEngine&, transfer::FirebirdSource&)>;
    const struct {
        const char* mode;
        Start start;
        const char* summary;
    } cases[] = {
        {"table mode, the mapping opened twice",
         [&](transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
             std::vector<ColumnEntry> columns;
             transfer::AppendSourceFields(columns, "T", from.columnNames("T"));
             const std::vector<int> rows = transfer::ColumnsOfTable(columns, "T");
             for (int visit = 0; visit < 2; ++visit)
                 transfer::StoreFieldMap(columns, rows,
                                         transfer::ShowFieldMap(columns, rows, targetColumns));
             engine.startTables(
                 from, transfer::PlanTableTransfer(target.connection(), {Chosen("T", "T")}),
                 columns, {});
         },
         "0001：从表 T 接转数据至表 T 记录：1　成功：1 失败：0"},
        {"query mode",
         [&](transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
             const std::string query = "select \" c\", \"c\", id from t";
             std::vector<std::string> names;
             const std::unique_ptr<transfer::SourceRows> listed = from.select(query);
             for (const transfer::SourceField& field : listed->fields()) names.push_back(field.name);
             engine.startQuery(from, query, "T", transfer::ListSourceColumns(names, targetColumns));
         },
         "从查询导入数据至表 T 记录：1　成功：1 失败：0"},
        {"query mode, targets chosen and typed",
         [&](transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
             std::vector<ColumnEntry> columns =
                 transfer::ListSourceColumns({"A", "B", "N"}, targetColumns);
             columns[0].to_name = "c";
             columns[1].to_name = " c";
             columns[2].to_name = " id ";
             engine.startQuery(from, "select \"c\" a, \" c\" b, id n from t", "T", columns);
         },
         "从查询导入数据至表 T 记录：1　成功：1 失败：0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        target.run("delete from t");
        RecordingHost host;
        transfer::FirebirdSource from(source.connection());
        transfer::TransferEngine engine(target.connection(), host);
        c.start(engine, from);
        engine.runToEnd();
        EXPECT_EQ(host.lines, (Lines{c.summary}));
        EXPECT_EQ(Rows(target.connection(), "select \" c\", \"c\", id from t"),
                  (Lines{"lead|plain|1"}));
    }
}

TEST(QueryMode, CopiesTheQueryRowsIntoTheChosenColumns) {
    TempDatabase source("create table s (a integer, b varchar(10))");
    TempDatabase target("create table dest (x integer, b varchar(10), c integer)");
    source.run("insert into s values (1, 'one'); insert into s values (2, 'two')");
    std::vector<ColumnEntry> columns = transfer::ListSourceColumns({"A", "B"}, {"B", "C", "X"});
    columns[0].to_name = "x";
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(from, "select a, b from s order by a", "Dest", columns);
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"从查询导入数据至表 DEST 记录：2　成功：2 失败：0"}));
    EXPECT_EQ(host.panel, "进度: 2 / 2");
    EXPECT_EQ(Rows(target.connection(), "select x, b, c from dest order by x"),
              (Lines{"1|one|<null>", "2|two|<null>"}));
}

// Columns of one name are listed apart, as a dataset names its fields, and each is read from its
// own place: a column really named N_1 keeps its name beside N and N_2.
TEST(QueryMode, ColumnsOfOneNameAreListedAndReadApart) {
    TempDatabase source(
        "create table a (id integer, n integer);"
        "create table b (id integer, n integer, n_1 integer)");
    TempDatabase target(
        "create table dest (id integer, id_1 integer, n integer, n_1 integer, n_2 integer,"
        " n_3 integer)");
    source.run("insert into a values (1, 10); insert into b values (2, 20, 21)");
    const std::string query = "select a.id, b.id, a.n, b.n, b.n_1, a.n + 100 as n from a, b";
    transfer::FirebirdSource from(source.connection());
    std::vector<std::string> names;
    const std::unique_ptr<transfer::SourceRows> listed = from.select(query);
    for (const transfer::SourceField& field : listed->fields()) names.push_back(field.name);
    EXPECT_EQ(names, (Lines{"ID", "ID_1", "N", "N_2", "N_1", "N_3"}));
    const std::vector<ColumnEntry> columns =
        transfer::ListSourceColumns(names, {"ID", "ID_1", "N", "N_1", "N_2", "N_3"});
    for (const ColumnEntry& entry : columns) EXPECT_EQ(entry.to_name, entry.from_name);
    RecordingHost host;
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(from, query, "DEST", columns);
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"从查询导入数据至表 DEST 记录：1　成功：1 失败：0"}));
    EXPECT_EQ(Rows(target.connection(), "select id, id_1, n, n_1, n_2, n_3 from dest"),
              (Lines{"1|2|10|21|20|110"}));
}

// A fraction fails its row in an integer column, whether it comes as a double, a decimal or a
// text, and so does a number past the column's range; whole numbers of any kind arrive.
TEST(QueryMode, FractionsFailTheirRowInIntegerColumns) {
    TempDatabase source(
        "create table s (id integer, d double precision, n numeric(9,2), v varchar(10))");
    TempDatabase target("create table dest (id integer, d integer, n smallint, v bigint)");
    source.run(
        "insert into s values (1, 1.5, null, null);"
        "insert into s values (2, null, 1.5, null);"
        "insert into s values (3, null, null, '-0.5');"
        "insert into s values (4, 2, 3, '1e2');"
        "insert into s values (5, null, 40000, null)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(from, "select id, d, n, v from s order by id", "DEST",
                      transfer::ListSourceColumns({"ID", "D", "N", "V"}, {"D", "ID", "N", "V"}));
    engine.runToEnd();
    const std::string failed = "--从表  接转数据至表 DEST在行:";
    EXPECT_EQ(host.lines, (Lines{failed + "1 处失败: 转换成数字出错,字段名:D,字段值:1.5",
                                 failed + "2 处失败: 转换成数字出错,字段名:N,字段值:1.50",
                                 failed + "3 处失败: 转换成数字出错,字段名:V,字段值:-0.5",
                                 failed + "5 处失败: 转换成数字出错,字段名:N,字段值:40000.00",
                                 "从查询导入数据至表 DEST 记录：5　成功：1 失败：4"}));
    EXPECT_EQ(Rows(target.connection(), "select id, d, n, v from dest"), (Lines{"4|2|3|100"}));
}

// The first and last 1/10,000 s of the calendar go across as they are, into their own types and
// into text.
TEST(QueryMode, TheCalendarsRimsGoAcrossExactly) {
    const char* const columns = "(id integer, dt timestamp, t time, d date, txt varchar(30))";
    TempDatabase source(std::string("create table s ") + columns);
    TempDatabase target(std::string("create table dest ") + columns);
    source.run(
        "insert into s values (1, '9999-12-31 23:59:59.9999', '23:59:59.9999', '9999-12-31',"
        " null);"
        "insert into s values (2, '0001-01-01 00:00:00.0000', '00:00:00.0000', '0001-01-01',"
        " null)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(
        from, "select id, dt, t, d, dt as txt from s order by id", "DEST",
        transfer::ListSourceColumns({"ID", "DT", "T", "D", "TXT"}, {"D", "DT", "ID", "T", "TXT"}));
    engine.runToEnd();
    EXPECT_EQ(host.lines, (Lines{"从查询导入数据至表 DEST 记录：2　成功：2 失败：0"}));
    target.run(std::string("create table same ") + columns +
               ";insert into same values (1, '9999-12-31 23:59:59.9999', '23:59:59.9999',"
               " '9999-12-31', '9999-12-31 23:59:59.9999');"
               "insert into same values (2, '0001-01-01 00:00:00.0000', '00:00:00.0000',"
               " '0001-01-01', '0001-01-01 00:00:00')");
    EXPECT_EQ(Rows(target.connection(),
                   "select count(*) from dest a join same b on a.id = b.id and a.dt = b.dt and"
                   " a.t = b.t and a.d = b.d and a.txt = b.txt"),
              (Lines{"2"}));
}

TEST(QueryMode, ReportsMissingTargetColumnsAndRefusedRows) {
    TempDatabase source("create table s (a integer, z integer)");
    TempDatabase target("create table dest (a integer not null primary key)");
    source.run("insert into s values (1, 0); insert into s values (1, 0)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startQuery(from, "select a, z from s", "DEST",
                      transfer::ListSourceColumns({"A", "Z"}, {"A"}));
    engine.runToEnd();
    ASSERT_EQ(host.lines.size(), 3u);
    EXPECT_EQ(host.lines[0], "来源字段:Z,不存在与目标表:DEST之中");
    EXPECT_EQ(host.lines[1].rfind("行:2:", 0), 0u) << host.lines[1];
    EXPECT_EQ(host.lines[2], "从查询导入数据至表 DEST 记录：2　成功：1 失败：1");
}

TEST(QueryMode, RefusesATargetTableThatDoesNotExist) {
    TempDatabase source("create table s (a integer)");
    TempDatabase target("create table dest (a integer)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    try {
        engine.startQuery(from, "select a from s", "dest; drop table dest", {});
        FAIL() << "no error";
    } catch (const transfer::MissingTargetTableError& e) {
        EXPECT_STREQ(e.what(), "系统错误,目标表名不存在:dest; drop table dest");
    }
    EXPECT_FALSE(engine.running());
}

// The copy runs in one transaction: another attachment sees the rows once the run commits them,
// at the end, a second after the last commit, on a pause, or when the run is abandoned.
class Commits : public TableMode {
protected:
    Commits() {
        source.connection().executeDirect(
            "execute block as declare i integer = 1; begin while (i <= 20) do begin "
            "insert into orders values (:i, 'n'); i = i + 1; end end");
        observer = Attach(target);
    }

    void start(transfer::TransferEngine& engine, transfer::FirebirdSource& from) {
        engine.startTables(
            from, transfer::PlanTableTransfer(target.connection(), {Chosen("ORDERS", "ORDERS")}),
            {}, {});
        ASSERT_TRUE(engine.step());  // the table starts
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine.step());
    }

    std::unique_ptr<fb::Connection> observer;
};

TEST_F(Commits, AtTheEndOfTheRun) {
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    start(engine, from);
    EXPECT_TRUE(target.connection().inTransaction());
    EXPECT_EQ(Count(*observer, "orders"), "0");
    engine.runToEnd();
    EXPECT_FALSE(target.connection().inTransaction());
    EXPECT_EQ(Count(*observer, "orders"), "20");
}

TEST_F(Commits, WhenPausedAndGoesOnAfterwards) {
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    start(engine, from);
    engine.commit();
    EXPECT_FALSE(target.connection().inTransaction());
    EXPECT_EQ(Count(*observer, "orders"), "3");
    engine.runToEnd();
    EXPECT_EQ(Count(*observer, "orders"), "20");
    EXPECT_EQ(host.lines,
              (Lines{"0001：从表 ORDERS 接转数据至表 ORDERS 记录：20　成功：20 失败：0"}));
}

TEST_F(Commits, AtLeastOnceASecond) {
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    start(engine, from);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(Count(*observer, "orders"), "4");
}

TEST_F(Commits, WhenTheRunIsAbandoned) {
    {
        transfer::FirebirdSource from(source.connection());
        transfer::TransferEngine engine(target.connection(), host);
        start(engine, from);
    }
    EXPECT_FALSE(target.connection().inTransaction());
    EXPECT_EQ(Count(*observer, "orders"), "3");
}

TEST_F(Commits, NothingOfATransactionTheConnectionAlreadyHas) {
    target.connection().startTransaction();
    {
        transfer::FirebirdSource from(source.connection());
        transfer::TransferEngine engine(target.connection(), host);
        start(engine, from);
        engine.runToEnd();
    }
    EXPECT_TRUE(target.connection().inTransaction());
    target.connection().rollback();
    EXPECT_EQ(Count(*observer, "orders"), "0");
}

// A failing delete ends the run; the tables emptied before it stay empty, and no transaction
// is left open on the target.
TEST(CommitsOnFailure, TheDeletesBeforeAFailingOne) {
    const char ddl[] =
        "create table orders (id integer not null primary key);"
        "create table item (id integer, order_id integer references orders(id));"
        "create table note (id integer)";
    TempDatabase source(ddl), target(ddl);
    target.run(
        "insert into orders values (7); insert into item values (70, 7);"
        "insert into note values (1)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(
        from,
        transfer::PlanTableTransfer(
            target.connection(), {Chosen("ORDERS", "ORDERS", true), Chosen("NOTE", "NOTE", true)}),
        {}, {});
    engine.runToEnd();
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.lines.at(0), "0002：删除数据 NOTE 行数: 1");
    EXPECT_FALSE(target.connection().inTransaction());
    auto observer = Attach(target);
    EXPECT_EQ(Count(*observer, "note"), "0");
    EXPECT_EQ(Count(*observer, "orders"), "1");
}

// Tables that reference each other are copied once the cycle is broken with one of them; a
// table that only references the cycle is not taken to break it, and waits for its parent.
TEST(TableModeCycles, ATableReferencingACycleWaitsForItsParent) {
    const char ddl[] =
        "create table department (dept_no integer not null primary key, mngr_no integer);"
        "create table employee (emp_no integer not null primary key,"
        " dept_no integer references department(dept_no));"
        "alter table department add foreign key (mngr_no) references employee(emp_no);"
        "create table sales (id integer not null primary key,"
        " emp_no integer references employee(emp_no))";
    TempDatabase source(ddl), target(ddl);
    source.run(
        "insert into employee values (10, null); insert into department values (1, 10);"
        "insert into sales values (100, 10)");
    RecordingHost host;
    transfer::FirebirdSource from(source.connection());
    transfer::TransferEngine engine(target.connection(), host);
    engine.startTables(
        from,
        transfer::PlanTableTransfer(target.connection(),
                                    {Chosen("SALES", "SALES"), Chosen("EMPLOYEE", "EMPLOYEE"),
                                     Chosen("DEPARTMENT", "DEPARTMENT")}),
        {}, {});
    engine.runToEnd();
    EXPECT_EQ(host.lines,
              (Lines{"--表 EMPLOYEE, DEPARTMENT 之间循环引用,按列表顺序接转",
                     "0001：从表 EMPLOYEE 接转数据至表 EMPLOYEE 记录：1　成功：1 失败：0",
                     "0002：从表 SALES 接转数据至表 SALES 记录：1　成功：1 失败：0",
                     "0003：从表 DEPARTMENT 接转数据至表 DEPARTMENT 记录：1　成功：1 失败：0"}));
}

}  // namespace
