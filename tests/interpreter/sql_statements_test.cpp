// SQL statements of programs against real embedded databases: selects into variables, result
// pages, row counts, failures, cursors, temporary "#" tables, the row copy between two
// databases and the statement pool of dynamic texts.
#include "interpreter/sql_statements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <functional>
#include <string>

#include "foundation/globals.h"
#include "interpreter/calls.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::firstNodeOfKind;

using run_harness::Outcome;

// Records print output and messages a line each ("msg:" in front of messages) and result pages
// as their caption, a tab-separated header line and one tab-separated line per row.
class PageWindow final : public DebugWindow {
public:
    // Every override appends here in call order, so a test compares one string with everything the
    // run printed, messaged and showed as pages.
    std::string lines;

    void PrintText(const std::string& text) override { lines += text + "\n"; }
    void PrintInteger(std::int64_t value) override { lines += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { lines += "msg:" + text + "\n"; }
    // A page gives its caption, a header of field names and then one line per row, so a select of
    // id and name over three rows adds five lines.
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override {
        lines += caption + "\n";
        for (int f = 0; f < rows.fieldCount(); ++f)
            lines += (f ? "\t" : "") + rows.fieldDef(f).name;
        lines += "\n";
        // The const_cast is needed because walking the rows moves the dataset's own cursor with
        // first and next; the loop leaves that cursor at eof.
        auto& cursor = const_cast<dataset::DataSet&>(rows);
        for (cursor.first(); !cursor.eof(); cursor.next()) {
            for (int f = 0; f < rows.fieldCount(); ++f)
                lines += (f ? "\t" : "") + rows.value(f).toText();
            lines += "\n";
        }
    }
    void ProcessEvents() override {}
};

// Every value of a query's rows, a line per row, fields separated by "|".
std::string rowsOf(fb::Connection& connection, const std::string& sql) {
    // The query runs on the connection it is given, so with the test's connection it also sees
    // rows that the program wrote inside the transaction before the rollback in TearDown; a row
    // (1, 'a') reads back as "1|a".
    fb::Query query(&connection, sql);
    const fb::ResultSet rows = query.open();
    std::string text;
    for (const fb::Row& row : rows.rows) {
        for (std::size_t f = 0; f < row.size(); ++f) text += (f ? "|" : "") + row[f].toText();
        text += "\n";
    }
    return text;
}

// The three rows of t (ids 1 to 3, names one to three, qty 1.5 to 3.5) are what most expected
// texts are built from; work has the spid column that "#work" statements need, and p_object holds
// stored program sources.
constexpr const char* kSchema =
    "create table t (id integer, name varchar(20), qty numeric(10,2));"
    "create table scratch (id integer, v varchar(10));"
    "create table work (spid integer, a integer);"
    "create table stamps (d timestamp, on_day date);"
    "create table docs (id integer, body blob sub_type text);"
    "create table p_object (obj_name varchar(100), data blob sub_type text, flag varchar(20));"
    "insert into t values (1, 'one', 1.5);"
    "insert into t values (2, 'two', 2.5);"
    "insert into t values (3, 'three', 3.5);"
    "insert into docs values (1, 'long text')";

// One database for the suite; every test runs inside a transaction that is rolled back, as an
// editor tab runs a program inside one.
class SqlStatementTest : public run_harness::RunTest {
protected:
    // The database is built once and every test shares it; changes stay isolated because each
    // test's transaction is rolled back.
    static void SetUpTestSuite() {
        database = new testing_support::TempDatabase(kSchema);
        database->connection().setName("velmora_sql");
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }

    // RowsTotal starts at zero so a test's check on it counts only its own run; the transaction
    // opened here is what TearDown rolls back.
    void SetUp() override {
        RowsTotal = 0;
        conn.startTransaction();
    }
    void TearDown() override {
        // The check is needed because a test may end the transaction itself, as the created-table
        // test does before it runs again without one.
        if (conn.inTransaction()) conn.rollback();
        // Cleared so the next test's checks on the last database error start from empty.
        LastSqlError.clear();
        RunTest::TearDown();
    }

    // The run's exception text becomes the outcome's error, while everything printed before the
    // throw is still returned, so a test can check both the messages and the failure.
    Outcome runEntry(Tfun_rec* entry, Tdata_rec* result = nullptr) {
        Outcome outcome;
        PageWindow window;
        // Result pages are reset before the run so their captions count from the first page; the
        // pool test resets only once, and its second run's page gets the next number.
        ResetResultPages(&window);
        try {
            RunWithArguments(entry->program.get(), &window, nullptr, false, result, nullptr);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        outcome.printed = window.lines;
        // The window is local to this method, so the global output pointer must not outlive it.
        OutputControl = nullptr;
        ResetResultPages(&window);
        return outcome;
    }

    // Compiles and runs the text as program "t" on the suite's database; the entry is freed.
    Outcome runText(const std::string& text) {
        // A compile error is reported as a test failure, and the empty Outcome that is returned
        // also makes the caller's printed checks fail.
        Tfun_rec* entry = nullptr;
        try {
            entry = compiled("t", text, &conn);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "compile: " << e.what();
            return {};
        }
        Outcome outcome = runEntry(entry);
        // The entry is freed even after a failed run, because runEntry catches the exception.
        FreeFunRec(entry);
        return outcome;
    }

    // Stored programs go into p_object with flag '1' inside the test's transaction, so the
    // rollback removes them again.
    void storeProgram(const std::string& name, const std::string& source) {
        fb::Query insert(&conn, "insert into p_object (obj_name, data, flag) values (:n, :d, '1')");
        insert.params().byName("n").setValue(fb::Value::text(name));
        insert.params().byName("d").setValue(fb::Value::text(source));
        insert.execute();
    }

    static testing_support::TempDatabase* database;
    fb::Connection& conn = database->connection();

private:
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

testing_support::TempDatabase* SqlStatementTest::database = nullptr;

// ---- selects ----

TEST_F(SqlStatementTest, SelectIntoVariablesTakesTheFirstRowOrKeepsTheValues) {
    // Each select runs after @n is set to 'keep' and @q to 0, so a select that finds no row leaves
    // those values and @@rowcount 0, while one that finds several takes the values of its first
    // row and counts all of them: in many_rows, id 3 comes first under desc and the count is 3.
    const struct {
        const char* label;
        const char* select;
        const char* printed;  // @n, @q and @@rowcount
    } cases[] = {
        {"no_row", "select @n = name, @q = qty from t where id = 9", "keep\n0\n0\n"},
        {"one_row", "select @n = name, @q = qty from t where id = 2", "two\n2.5\n1\n"},
        {"many_rows", "select @n = name, @q = qty from t order by id desc", "three\n3.5\n3\n"},
        {"variable_bound_as_value", "select @n = name, @q = qty from t where id = @id",
         "one\n1.5\n1\n"},
        {"text_with_a_quote_stays_a_value",
         "select @n = name, @q = qty from t where name = @quoted or id = 3", "three\n3.5\n1\n"},
        {"null_variable_bound_as_null", "select @n = name, @q = qty from t where id = @none",
         "keep\n0\n0\n"},
    };
    // The quoted case binds "x' or 1=1" as one text value, which matches no name, so only the row
    // with id 3 is found; the @none case compares with null, which matches no row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The declarations and sets fill the first lines, and the statement under test is followed
        // by prints of @n, @q and @@rowcount, matching the three lines of each expected text.
        const Outcome outcome = runText(
            std::string("declare @n varchar(20), @q float, @id int, @none int, "
                        "@quoted varchar(20)\n"
                        "set @n = 'keep'\nset @q = 0\nset @id = 1\nset @quoted = 'x'' or 1=1'\n") +
            c.select + "\nprint @n\nprint @q\nprint @@rowcount");
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

// Two selects without an into list show two pages; RowsTotal 4 is the 3 rows of the first page
// plus 1 of the second, while @@rowcount and RowsAffected give only the last select's 1.
TEST_F(SqlStatementTest, SelectsWithoutIntoListShowResultPages) {
    const Outcome outcome = runText(
        "select id, name from t order by id\n"
        "select name from t where id = 2\n"
        "print @@rowcount");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed,
              "数据1\nID\tNAME\n1\tone\n2\ttwo\n3\tthree\n"
              "数据2\nNAME\ntwo\n"
              "1\n");
    EXPECT_EQ(RowsTotal, 4);
    EXPECT_EQ(RowsAffected, 1);
}

// The count of ids above 1 is 2; neither the value select nor the exists shows a page, so
// RowsTotal stays 0, and the last @@rowcount is 0 after the exists that found no row.
TEST_F(SqlStatementTest, ValueSelectsGiveTheirFirstFieldAndNoPage) {
    const Outcome outcome = runText(
        "declare @c int\n"
        "set @c = (select count(*) from t where id > 1)\n"
        "print @c\n"
        "if exists(select * from t where id = 2) print 'yes'\n"
        "if exists(select * from t where id = 7) print 'no'\n"
        "print @@rowcount");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "2\nyes\n0\n");
    EXPECT_EQ(RowsTotal, 0);
}

// Exists as an operand among others: the left operand of an "and" that an "or" waits for.
TEST_F(SqlStatementTest, ExistsCombinesWithOtherConditions) {
    // "and" binds tighter than "or": in the first if, 0 = 1 is false but the exists is true and 2
    // = 2, so it prints; in the second the exists is false, so nothing prints; the third negates
    // an exists that found nothing.
    const Outcome outcome = runText(
        "declare @a int = 0, @b int = 2\n"
        "if @a = 1 or exists(select * from t where id = 2) and @b = 2 print 'first'\n"
        "if @a = 1 or exists(select * from t where id = 7) and @b = 2 print 'second'\n"
        "if not exists(select * from t where id = 7) and @b = 2 print 'third'");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "first\nthird\n");
}

// The single row's single field is shown as a page and is also written into the result record
// passed to the run.
TEST_F(SqlStatementTest, OneFieldOfOneRowAlsoBecomesTheRunsResult) {
    Tfun_rec* entry = compiled("t", "select name from t where id = 3", &conn);
    Tdata_rec result;
    result.token_kind = 23;
    const Outcome outcome = runEntry(entry, &result);
    FreeFunRec(entry);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "数据1\nNAME\nthree\n");
    EXPECT_EQ(result.text, "three");
    EXPECT_EQ(result.type_code, TypeCode::Char);  // an untyped result takes the field as text
}

// Its text would carry the time of day, which a DATE parameter refuses.
TEST_F(SqlStatementTest, GetdateIsBoundAsTheProgramStartDateTime) {
    // getdate() and @@getdate are both bound from ProgramStartTime; the cursor then counts the one
    // row whose on_day is not after that date.
    const Outcome outcome = runText(
        "declare @n int\n"
        "insert into stamps (d, on_day) values (getdate(), @@getdate)\n"
        "declare c cursor for select count(*) from stamps where on_day <= @@getdate\n"
        "open c\nfetch next from c into @n\nprint @n");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "msg:影响行数:1\n1\n");
    fb::Query query(&conn, "select d, on_day from stamps");
    const fb::ResultSet rows = query.open();
    ASSERT_EQ(rows.rows.size(), 1u);
    // Timestamps read back as days with a fraction, so one millisecond is 1/86,400,000 of a day
    // and the date column equals the floor of the start time.
    constexpr double kMillisecond = 1.0 / 86400000.0;
    EXPECT_NEAR(rows.rows[0][0].real(), ProgramStartTime, kMillisecond);
    EXPECT_EQ(rows.rows[0][1].real(), std::floor(ProgramStartTime));
}

// ---- commands ----

TEST_F(SqlStatementTest, CommandsReportTheRowsAffected) {
    // Row counts, traced: the insert adds 1, the insert-select 3, the update of ids above 1
    // changes 2 (ids 2 and 3), the delete of id 3 removes 1 and that of id 42 none; RowsTotal 7 is
    // their sum, and the rows left are (1,a), (1,one) and (2,b).
    const Outcome outcome = runText(
        "declare @v varchar(10)\nset @v = 'b'\n"
        "insert into scratch (id, v) values (1, 'a')\n"
        "insert into scratch (id, v) select id, name from t\n"
        "update scratch set v = @v where id > 1\n"
        "print @@rowcount\n"
        "delete from scratch where id = 3\n"
        "delete from scratch where id = 42\n"
        "print @@rowcount");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed,
              "msg:影响行数:1\nmsg:影响行数:3\nmsg:影响行数:2\n2\n"
              "msg:影响行数:1\nmsg:影响行数:0\n0\n");
    EXPECT_EQ(RowsTotal, 7);
    EXPECT_EQ(rowsOf(conn, "select id, v from scratch order by id, v"), "1|a\n1|one\n2|b\n");
}

// A statement holds the variables behind its parameters from its first run: every execution
// binds their current values, a second run of the program its own, and a program compiled
// again its new variables.
TEST_F(SqlStatementTest, ParametersBindTheVariablesCurrentValuesOnEveryRun) {
    // The loop inserts ids 0 to 2 with v growing x, xx, xxx; running the same entry twice doubles
    // each row, which shows the values are bound again on every execution.
    Tfun_rec* entry = compiled("t",
                               "declare @i int = 0, @v varchar(10) = ''\n"
                               "while @i < 3\nbegin\n"
                               "  set @v = @v + 'x'\n"
                               "  insert into scratch (id, v) values (@i, @v)\n"
                               "  set @i = @i + 1\nend",
                               &conn);
    EXPECT_EQ(runEntry(entry).error, "");
    EXPECT_EQ(runEntry(entry).error, "");
    EXPECT_EQ(rowsOf(conn, "select id, v from scratch order by id, v"),
              "0|x\n0|x\n1|xx\n1|xx\n2|xxx\n2|xxx\n");
    // Setting a new source and compiling it again gives the statement new variables, so the third
    // run inserts only (7, k).
    entry->program->setSource(
        "declare @k int = 7, @v varchar(10) = 'k'\ninsert into scratch (id, v) values (@k, @v)");
    CompileProgram(entry->program.get());
    EXPECT_EQ(runEntry(entry).error, "");
    EXPECT_EQ(rowsOf(conn, "select id, v from scratch where id > 2"), "7|k\n");
    FreeFunRec(entry);
}

// ---- failures ----

// The statements prepare when the program is compiled; their values fail only when they run.
TEST_F(SqlStatementTest, DatabaseErrorsWriteThePlaceAndTheMessage) {
    const struct {
        const char* label;
        const char* statement;
        const char* raisedPrefix;  // before the database's message in the raised text
    } cases[] = {
        {"select", "select cast(name as integer) from t where id = 1", "第7行:"},
        {"select_into", "select @x = cast(name as integer) from t where id = 1", "第7行:"},
        {"command", "update t set id = cast(name as integer) where id = 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so the checks below read this statement's database message, not
        // the one from the previous case.
        LastSqlError.clear();
        const Outcome outcome =
            runText(std::string("declare @x int\nprint 'start'\n\n\n\n\n") + c.statement);
        ASSERT_NE(LastSqlError, "");
        EXPECT_NE(LastSqlError.find("conversion error from string \"one\""), std::string::npos)
            << LastSqlError;
        // Before raising, the run messages the line and then the database message, after the
        // 'start' that printed first.
        EXPECT_EQ(outcome.printed, "start\nmsg:第7行:\nmsg:" + LastSqlError + "\n");
        EXPECT_EQ(outcome.error, "t 第7行\r\n" + std::string(c.raisedPrefix) + LastSqlError);
    }
}

// Statement objects as the rewriter leaves them, then spoiled by hand.
TEST_F(SqlStatementTest, BrokenStatementObjectsFailWithTheirSystemErrors) {
    // Each spoil breaks one link of the compiled node, and the expected error names the check that
    // catches it.
    const struct {
        const char* label;
        const char* text;
        std::function<void(Tnode_rec*)> spoil;  // given the first select or command node
        const char* error;
    } cases[] = {
        {"select_without_object", "select id from t",
         [](Tnode_rec* n) { n->select_object = nullptr; }, "系统错误:000018"},
        {"command_without_object", "delete from scratch",
         [](Tnode_rec* n) { n->command_object = nullptr; }, "系统错误:000018"},
        {"select_without_connection", "select id from t",
         [](Tnode_rec* n) {
             n->select_object->sql_dataset->setConnection(nullptr);
             n->select_object->database_name = "db9";
         },
         "数据库未定义:db9"},
        {"command_without_connection", "delete from scratch",
         [](Tnode_rec* n) {
             n->command_object->command->setConnection(nullptr);
             n->command_object->database_name = "db9";
         },
         "数据库未定义:db9"},
        {"parameter_without_variable", "select id from t",
         [](Tnode_rec* n) {
             n->select_object->sql_dataset->setSql("select id from t where id = :@nosuch");
         },
         "参数未找到:@nosuch"},
        {"into_entry_without_variable", "declare @x int\nselect @x = id from t",
         [](Tnode_rec* n) { n->select_object->into_list->variable = nullptr; },
         "第2行:系统错误000021"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tfun_rec* entry = compiled("t", c.text, &conn);
        // Only one of the two kinds is in each text, so the first select is tried and the first
        // command is the fallback.
        Tnode_rec* node = firstNodeOfKind(entry->program.get(), NodeKind::Select);
        if (!node) node = firstNodeOfKind(entry->program.get(), NodeKind::Command);
        ASSERT_NE(node, nullptr);
        // The original records are kept so they can be put back before the entry is freed.
        Tsql_rec* select = node->select_object;
        Tcmd_rec* command = node->command_object;
        // The line is read before spoiling, for the expected error text.
        const int line = node->line;
        c.spoil(node);
        const Outcome outcome = runEntry(entry);
        node->select_object = select;  // the records are freed with their program
        node->command_object = command;
        FreeFunRec(entry);
        EXPECT_EQ(outcome.error, "t 第" + std::to_string(line) + "行\r\n" + c.error);
    }
}

// ---- cursors ----

constexpr const char* kCursorLoop =
    "declare @id int, @name varchar(20)\n"
    "declare c cursor for select id, name from t order by id\n"
    "open c\n"
    "print @@rowcount\n"
    "fetch next from c into @id, @name\n"
    "while @@fetch_status = 0\n"
    "begin\n"
    "  print @name\n"
    "  fetch next from c into @id, @name\n"
    "end\n"
    "print @@fetch_status\n"
    "print @id\n"
    "print @name\n"
    "close c\n";

// After open, @@rowcount is 3; the loop prints each name once, @@fetch_status ends at -1, and the
// variables keep the last row (3, three). A second open starts from the first row again, and
// closing an already closed cursor raises no error.
TEST_F(SqlStatementTest, CursorLoopDeliversEveryRowOnce) {
    const Outcome outcome = runText(std::string(kCursorLoop) +
                                    "open c\n"
                                    "fetch next from c into @id, @name\n"
                                    "print @name\n"
                                    "close c\n"
                                    "close c\n"
                                    "deallocate c");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "3\none\ntwo\nthree\n-1\n3\nthree\none\n");
}

// @@fetch_status is -1 right after opening an empty cursor, before any fetch, and the fetch that
// finds no row sets @name to null instead of leaving 'before'.
TEST_F(SqlStatementTest, EmptyCursorReportsTheEndAtOnce) {
    const Outcome outcome = runText(
        "declare @id int, @name varchar(20)\nset @name = 'before'\n"
        "declare c cursor for select id, name from t where id > 10\n"
        "open c\n"
        "print @@fetch_status\nprint @@rowcount\n"
        "fetch next from c into @id, @name\n"
        "print @@fetch_status\n"
        "if @name is null print 'null'");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "-1\n0\n-1\nnull\n");
}

TEST_F(SqlStatementTest, CursorMisuseFailsAtItsStatement) {
    const struct {
        const char* label;
        const char* statements;
        int line;
        const char* error;
    } cases[] = {
        {"open_twice", "open c\nopen c", 4, "游标已打开!"},
        {"fetch_while_closed", "fetch next from c into @id, @name", 3, "游标未打开!"},
        {"fetch_after_close", "open c\nclose c\nfetch next from c into @id, @name", 5,
         "游标未打开!"},
        {"too_few_variables", "open c\nfetch next from c into @id", 4, "游标参数不一致!"},
        {"too_many_variables", "open c\nfetch next from c into @id, @name, @extra", 4,
         "游标参数不一致!"},
        {"open_after_deallocate", "deallocate c\nopen c", 4, "系统错误:000017"},
        {"fetch_after_deallocate", "open c\ndeallocate c\nfetch next from c into @id, @name", 5,
         "系统错误:000017"},
    };
    // The two declare lines come first, so the nth line of a case's statements is line n + 2 of
    // the program, which is where its expected line numbers come from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runText(
            std::string("declare @id int, @name varchar(20), @extra int\n"
                        "declare c cursor for select id, name from t order by id\n") +
            c.statements);
        EXPECT_EQ(outcome.error, "t 第" + std::to_string(c.line) + "行\r\n" + c.error);
    }
}

// The statements act on the variable of that name whose declare statement ran, not on the one
// they were bound to.
TEST_F(SqlStatementTest, CursorDeclaredAgainAfterDeallocateRunsItsOwnQuery) {
    // The first cursor finds id 1 and prints one; after deallocate, the second declare of c with
    // id = 3 is the one that open and fetch use, which prints three.
    const Outcome outcome = runText(
        "declare @id int, @name varchar(20)\n"
        "declare c cursor for select id, name from t where id = 1\n"
        "open c\nfetch next from c into @id, @name\nprint @name\ndeallocate c\n"
        "declare c cursor for select id, name from t where id = 3\n"
        "open c\nfetch next from c into @id, @name\nprint @name\nclose c");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "one\nthree\n");
}

TEST_F(SqlStatementTest, CursorParametersAreBoundWhenOpened) {
    // @from is read when the cursor opens, not when it is declared: with 2, the count is 2 and the
    // first name is two; after setting 3 and reopening, the count is 1 and the name is three.
    const Outcome outcome = runText(
        "declare @id int, @name varchar(20), @from int\n"
        "declare c cursor for select id, name from t where id >= @from order by id\n"
        "set @from = 2\n"
        "open c\nprint @@rowcount\nfetch next from c into @id, @name\nprint @name\nclose c\n"
        "set @from = 3\n"
        "open c\nprint @@rowcount\nfetch next from c into @id, @name\nprint @name\nclose c");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "2\ntwo\n1\nthree\n");
}

// ---- temporary tables ----

class TemporaryTableTest : public SqlStatementTest {
protected:
    void SetUp() override {
        SqlStatementTest::SetUp();
        // Both stored programs only print their action and the name they are given, which lets the
        // test see when each one is called and with which table name.
        storeProgram("sys_create_temptable",
                     "create procedure sys_create_temptable(@table_name varchar(30)) as\n"
                     "declare @m varchar(40)\nset @m = 'create ' + @table_name\nprint @m");
        storeProgram("sys_drop_temptable",
                     "create procedure sys_drop_temptable(@table_name varchar(30)) as\n"
                     "declare @m varchar(40)\nset @m = 'drop ' + @table_name\nprint @m");
        // Points the global connection at the test's connection, where the programs were just
        // stored.
        CurrentConnection = &conn;
    }
};

TEST_F(TemporaryTableTest, CreateAndDropCallTheStoredProgramsAndRowsCarryTheSpid) {
    // "#work" reaches the stored programs as "work", so they print "create work" and "drop work",
    // and every statement on the table passes @@spid in its spid column or its condition.
    const Outcome outcome = runText(
        "declare @a int\n"
        "create table #work (a int)\n"
        "insert into #work (spid, a) values (@@spid, 7)\n"
        "select @a = a from #work where spid = @@spid\n"
        "print @a\n"
        "delete from #work where spid = @@spid\n"
        "drop table #work");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed,
              "create work\nmsg:影响行数:1\n7\nmsg:影响行数:1\ndrop work\n");
}

TEST_F(TemporaryTableTest, StatementWithoutSpidFailsBeforeReachingTheDatabase) {
    const struct {
        const char* label;
        const char* statement;
    } cases[] = {
        {"select", "select a from #work"},
        {"insert", "insert into #work (a) values (1)"},
        {"cursor", "declare c cursor for select a from #work\nopen c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runText(c.statement);
        const int line = std::string(c.statement).find('\n') == std::string::npos ? 1 : 2;
        EXPECT_EQ(outcome.error, "t 第" + std::to_string(line) + "行\r\n临是表隔离错误!");
        EXPECT_EQ(outcome.printed, "");
        // Nothing is printed and no database error is recorded, and work stays empty, so each
        // statement is refused before it reaches the database.
        EXPECT_EQ(LastSqlError, "");
    }
    EXPECT_EQ(rowsOf(conn, "select count(*) from work"), "0\n");
}

TEST_F(TemporaryTableTest, MissingStoredProgramFailsAtTheCreateStatement) {
    // Removing the stored programs inside the transaction keeps the deletion to this test, which
    // ends in the rollback.
    conn.executeDirect("delete from p_object");
    const Outcome outcome = runText("print 1\ncreate table #work (a int)");
    EXPECT_EQ(outcome.error, "t 第2行\r\n对象不存在:sys_create_temptable");
}

// Firebird makes a table created in a transaction known to data statements only once that
// transaction commits; without an open transaction each statement commits on its own.
TEST_F(SqlStatementTest, TableCreatedInTheOpenTransactionIsUnknownToDataStatements) {
    const char* text = "create table fresh (a int)\ninsert into fresh (a) values (1)";
    Outcome outcome = runText(text);
    EXPECT_NE(outcome.error.find("t 第2行\r\n"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("Table unknown"), std::string::npos) << outcome.error;
    conn.rollback();

    outcome = runText(text);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "msg:影响行数:0\nmsg:影响行数:1\n");
    // The table was committed by the second run, so it has to be dropped here, since the rollback
    // cannot remove it.
    conn.executeDirect("drop table fresh");
}

// ---- copying rows between two databases ----

class CopyBetweenDatabasesTest : public SqlStatementTest {
protected:
    static void SetUpTestSuite() {
        SqlStatementTest::SetUpTestSuite();
        // The connection's name db2 is the prefix that "db2.dbo.target" statements use, and SetUp
        // registers it under that name for each test.
        target = new testing_support::TempDatabase(
            "create table target (id integer not null primary key, name varchar(20),"
            " note varchar(20))");
        target->connection().setName("db2");
    }
    static void TearDownTestSuite() {
        delete target;
        target = nullptr;
        SqlStatementTest::TearDownTestSuite();
    }
    void SetUp() override {
        SqlStatementTest::SetUp();
        // The target database is not part of the source connection's transaction, so its rows are
        // removed before each test instead of relying on the rollback.
        targetConn.executeDirect("delete from target");
        ConnectionList.add("db2", &targetConn);
    }
    void TearDown() override {
        ConnectionList.remove("db2");
        SqlStatementTest::TearDown();
    }

    static testing_support::TempDatabase* target;
    fb::Connection& targetConn = target->connection();
};

testing_support::TempDatabase* CopyBetweenDatabasesTest::target = nullptr;

// All three rows of t are copied; qty goes into the varchar note as text, so 1.5 reads back as
// "1.50".
TEST_F(CopyBetweenDatabasesTest, CopiesEveryRowAndReportsTheCount) {
    const Outcome outcome = runText(
        "insert into db2.dbo.target (id, name, note) select id, name, qty from t\n"
        "print @@rowcount");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "msg:影响行数:3\n3\n");
    EXPECT_EQ(rowsOf(targetConn, "select id, name, note from target order by id"),
              "1|one|1.50\n2|two|2.50\n3|three|3.50\n");
}

// Each run of the statement applies its rows one at a time through statements the target's
// rows keep prepared between applies; a second run reopens them.
TEST_F(CopyBetweenDatabasesTest, EveryRunOfTheStatementCopiesEveryRow) {
    // The loop runs with @i at 0 and then at 10, copying ids 1 to 3 and then 11 to 13, and each
    // run reports 3 rows.
    const Outcome outcome = runText(
        "declare @i int = 0\n"
        "while @i < 20\n"
        "begin\n"
        "  insert into db2.dbo.target (id, name, note)\n"
        "    select id + cast(@i as integer), name, qty from t\n"
        "  set @i = @i + 10\n"
        "end");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "msg:影响行数:3\nmsg:影响行数:3\n");
    EXPECT_EQ(rowsOf(targetConn, "select id, name, note from target order by id"),
              "1|one|1.50\n2|two|2.50\n3|three|3.50\n11|one|1.50\n12|two|2.50\n13|three|3.50\n");
}

TEST_F(CopyBetweenDatabasesTest, FailurePartWayKeepsTheRowsBeforeIt) {
    // Id 3 is already taken, so the third copied row breaks the primary key while ids 1 and 2 are
    // already in place.
    targetConn.executeDirect("insert into target (id, name) values (3, 'taken')");
    const Outcome outcome = runText(
        "print 'start'\ninsert into db2.dbo.target (id, name) select id, name from t order by id");
    ASSERT_NE(LastSqlError, "");
    EXPECT_EQ(outcome.error, "t 第2行\r\n" + LastSqlError);
    // The failure is messaged with its line before it is raised, as for the other database errors.
    EXPECT_EQ(outcome.printed, "start\nmsg:第2行:\nmsg:" + LastSqlError + "\n");
    EXPECT_EQ(rowsOf(targetConn, "select id, name from target order by id"),
              "1|one\n2|two\n3|taken\n");
}

// Both mismatches are found before any row is written, so the target stays empty in each case.
TEST_F(CopyBetweenDatabasesTest, FieldsMustMatchInCountAndKind) {
    const struct {
        const char* label;
        const char* statement;
        const char* error;
    } cases[] = {
        {"blob_into_varchar", "insert into db2.dbo.target (id, name) select id, body from docs",
         "来源字段与插入字段类型不一致!"},
        {"fewer_target_fields", "insert into db2.dbo.target (id) select id, name from t",
         "来源字段与插入字段不匹配!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runText(c.statement);
        EXPECT_EQ(outcome.error, std::string("t 第1行\r\n") + c.error);
        EXPECT_EQ(outcome.printed, std::string("msg:第1行:\nmsg:") + c.error + "\n");
        EXPECT_EQ(rowsOf(targetConn, "select count(*) from target"), "0\n");
    }
}

// The probe of the target table and the select on the source are both prepared when the
// program is compiled, each on its own database.
TEST_F(CopyBetweenDatabasesTest, BrokenSourceOrTargetFailsTheCompile) {
    // The compile error carries the line and column of the statement, so only that prefix and the
    // name of the unknown table or column are checked.
    const struct {
        const char* label;
        const char* statement;
        const char* unknown;
    } cases[] = {
        {"unknown_target_table", "insert into db2.dbo.nosuch (id) select id from t",
         "-Table unknown\n-NOSUCH"},
        {"unknown_target_column", "insert into db2.dbo.target (nosuch) select id from t",
         "-Column unknown\n-NOSUCH"},
        {"unknown_source_column", "insert into db2.dbo.target (id) select nosuch from t",
         "-Column unknown\n-NOSUCH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        try {
            FreeFunRec(compiled("t", std::string("print 'start'\n") + c.statement, &conn));
        } catch (const std::exception& e) {
            error = e.what();
        }
        const std::string prefix = "t 第2行1栏\r\n第2行1栏:Dynamic SQL Error\n";
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
        EXPECT_NE(error.find(c.unknown), std::string::npos) << error;
    }
}

// ---- the statement pool ----

TEST_F(SqlStatementTest, DynamicTextsReuseThePooledComponents) {
    // RunScriptText runs texts that were not compiled in advance; after the first pair,
    // ProviderNumber and the pool size are taken as a baseline, and the second pair must not raise
    // them, which shows the pooled statements were reused.
    PageWindow window;
    OutputControl = &window;
    ResetResultPages(&window);
    auto runBoth = [&] {
        RunScriptText("select name from t where id = 1", &conn, nullptr, false);
        RunScriptText("update scratch set v = 'x' where id = 0", &conn, nullptr, false);
    };
    runBoth();
    const int providers = ProviderNumber;
    const int poolSize = StatementPoolSize();
    // Zero in use after each pair shows every borrowed statement was returned, including after the
    // select that showed a page.
    EXPECT_EQ(StatementPoolInUse(), 0);
    runBoth();
    EXPECT_EQ(ProviderNumber, providers);
    EXPECT_EQ(StatementPoolSize(), poolSize);
    EXPECT_EQ(StatementPoolInUse(), 0);
    OutputControl = nullptr;
    ResetResultPages(&window);
    EXPECT_EQ(window.lines,
              "数据1\nNAME\none\nmsg:影响行数:0\n数据2\nNAME\none\nmsg:影响行数:0\n");
}

// A text that named a "#" table leaves nothing behind for the next borrower.
TEST_F(SqlStatementTest, PooledComponentsCarryNoFlagsToTheNextText) {
    // The first text fails because a "#" table is named without a spid; the second text, which
    // borrows from the same pool, must still succeed and return its statement.
    PageWindow window;
    OutputControl = &window;
    EXPECT_THROW(RunScriptText("select a from #work", &conn, nullptr, false), std::exception);
    EXPECT_NO_THROW(RunScriptText("select id from t where id = 2", &conn, nullptr, false));
    EXPECT_EQ(StatementPoolInUse(), 0);
    OutputControl = nullptr;
    ResetResultPages(&window);
}

TEST_F(SqlStatementTest, ReleasingAnObjectThatHoldsNoEntryIsASystemError) {
    // The object is made directly by CreateSqlObject rather than taken from the pool, so releasing
    // it has no entry to return and raises the system error.
    Tuser_fun program("");
    Tsql_rec* object = CreateSqlObject(&program, nullptr, &conn, true);
    try {
        ReleasePooledStatement(&program, object);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "\r\n系统错误:000027");
    }
}

}  // namespace
