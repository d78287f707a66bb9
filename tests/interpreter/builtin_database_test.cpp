// The database built-ins against real embedded databases: object_id, exec, exec_cmd, exec_sql,
// sp_executesql and sp_id, called directly, through the call dispatcher and from programs.
#include "interpreter/builtin_database.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/builtins.h"
#include "interpreter/calls.h"
#include "interpreter/exec_templates.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"
#include "interpreter/records.h"
#include "interpreter/sql_layer.h"
#include "interpreter/sql_statements.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"
#include "value_builders.h"

namespace {

using run_harness::Outcome;
using run_harness::RecordingWindow;
using namespace test_values;

constexpr const char* kSchema =
    "create table t1 (id integer, a integer, b varchar(20));"
    "insert into t1 values (7, 1, 'seven');"
    "insert into t1 values (8, 2, 'eight');"
    "create view v1 as select * from t1;"
    "create table \"O'BRIEN\" (id integer);"
    "create table p_object (obj_name varchar(100), data blob sub_type text, flag varchar(20))";

// The second database has a t1 of its own with other values, and a table the first lacks.
constexpr const char* kOtherSchema =
    "create table t1 (id integer, a integer, b varchar(20));"
    "insert into t1 values (7, 50, 'other');"
    "create table only_other (id integer)";

// One argument as an exec statement hands it over: a copy of the value and, for a variable
// given with out, that variable as the target.
struct Argument {
    // A copy taken when the argument is built, so later changes to a source variable do not reach
    // the call. Out copies the variable's current value too, so an out argument also passes its
    // value in.
    Tdata_rec value;
    // Null for In. For Out, argumentChain copies it into the record and sets out_flag, so the
    // built-in can write back into this variable.
    Tvar_rec* out_target = nullptr;
};

// A value that is passed only in, with no variable to write back to.
Argument In(const Tdata_rec& value) { return {value, nullptr}; }
// Dereferences the variable to copy its data part and keeps its address as the target. The
// variable must be non-null and must outlive the call.
Argument Out(Tvar_rec* variable) { return {*variable, variable}; }

// Every value of a query's rows, a line per row, fields separated by "|".
std::string rowsOf(fb::Connection& connection, const std::string& sql) {
    // The query runs on the test's connection, so it sees the changes made inside the open
    // transaction, which is what the row expectations after exec_cmd and exec rely on.
    fb::Query query(&connection, sql);
    std::string text;
    for (const fb::Row& row : query.open().rows) {
        // No separator goes before the first field, so the row (7, 1, 'seven') becomes
        // "7|1|seven". A null field is whatever toText gives; the expectations show it as empty,
        // as in "8|2|".
        for (std::size_t f = 0; f < row.size(); ++f) text += (f ? "|" : "") + row[f].toText();
        text += "\n";
    }
    // A query that yields no rows gives an empty string.
    return text;
}

// The result as the dispatcher hands it in: cleared, untyped, of kind 23, not null.
Tdata_rec freshResult() {
    // Clearing first means that no type or value from an earlier use leaks into what the built-in
    // sees.
    Tdata_rec result;
    ClearData(&result, true);
    result.token_kind = 23;
    // Set after ClearData, so the result starts as not null whatever ClearData left in the flag.
    result.null_flag = 0;
    return result;
}

// Both databases live for the suite; every test runs inside transactions that are rolled back.
class BuiltinDatabaseTest : public run_harness::RunTest {
protected:
    // The databases are heap-allocated through static pointers so that they outlive every fixture
    // instance. Giving the two connections different names keeps them apart in any output that
    // names a database.
    static void SetUpTestSuite() {
        mainDb = new testing_support::TempDatabase(kSchema);
        mainDb->connection().setName("velmora_main");
        otherDb = new testing_support::TempDatabase(kOtherSchema);
        otherDb->connection().setName("velmora_other");
    }
    // Setting the pointers to null after the deletes stops a later use from reaching freed
    // databases.
    static void TearDownTestSuite() {
        delete mainDb;
        delete otherDb;
        mainDb = otherDb = nullptr;
    }

    // RowsTotal starts from zero in every test. Pointing CurrentConnection at main is what direct
    // CallBuiltin calls use, so object_id without a caller asks main. The transactions let
    // TearDown undo all writes.
    void SetUp() override {
        RowsTotal = 0;
        main.startTransaction();
        other.startTransaction();
        CurrentConnection = &main;
    }
    // Output is detached before the fixture's window is reset, and the rollbacks are guarded so
    // that a test that ended without an open transaction does not fail here.
    void TearDown() override {
        OutputControl = nullptr;
        ResetResultPages(&window);
        if (main.inTransaction()) main.rollback();
        if (other.inTransaction()) other.rollback();
        RunTest::TearDown();
    }

    // A compiled program whose variables the calls below read from and write into.
    Tfun_rec* caller(fb::Connection& connection,
                     const std::string& text = "declare @a int\ndeclare @b varchar(20)") {
        // The connection given becomes the caller's connection, which call passes on to the
        // dispatcher, so the built-in runs against that database.
        return compiled("caller", text, &connection);
    }

    // Looks the name up in the program's own variable list. That list also holds @@rowcount, which
    // rowCountOf reads.
    static Tvar_rec* variable(Tfun_rec* entry, const std::string& name) {
        Tuser_fun* program = entry->program.get();
        return FindVariable(program, name, program->variables, false, nullptr);
    }

    // Appends one NewVar record per argument after the previous one. Each record gets a copy of
    // the value, with its element and variable links cleared so it stands alone. For {In(sql),
    // Out(@a)}, the second record has out_flag 1 and target @a. An empty list returns null.
    static Tvar_rec* argumentChain(Tuser_fun* program, const std::vector<Argument>& arguments) {
        Tvar_rec* first = nullptr;
        Tvar_rec* last = nullptr;
        for (const Argument& argument : arguments) {
            last = NewVar(program, last, false);
            static_cast<Tdata_rec&>(*last) = argument.value;
            last->next_element = nullptr;
            last->variable = nullptr;
            last->out_flag = argument.out_target ? 1 : 0;
            last->out_target = argument.out_target;
            if (!first) first = last;
        }
        return first;
    }

    // A call through the dispatcher from the caller, the way an expression makes it; the
    // error text, empty when the call succeeded.
    std::string call(Tfun_rec* from, const std::string& name,
                     const std::vector<Argument>& arguments, Tdata_rec* result = nullptr) {
        // Used when the test gives no result, so the dispatcher always has somewhere to put the
        // value: it calls built-in functions only when one is given.
        Tdata_rec ownResult = freshResult();
        Tuser_fun* program = from->program.get();
        try {
            // Passes the caller entry and its connection, which is how the dispatcher switches
            // CurrentConnection to the caller's database, as ObjectIdAsksTheCallersDatabase
            // checks.
            CallRoutine(program, name, argumentChain(program, arguments), false, from,
                        from->connection, result ? result : &ownResult);
        } catch (const std::exception& e) {
            // Only std::exception is caught, and its text is the return value, so an empty string
            // means that the call succeeded.
            return e.what();
        }
        return "";
    }

    static std::int32_t rowCountOf(Tfun_rec* entry) {
        // @@rowcount is stored as a number, so it is narrowed to 32 bits for the comparisons.
        return static_cast<std::int32_t>(variable(entry, "@@rowcount")->number_value);
    }

    static inline testing_support::TempDatabase* mainDb = nullptr;
    static inline testing_support::TempDatabase* otherDb = nullptr;
    // Bound when each fixture is built, which is after SetUpTestSuite has created the databases.
    fb::Connection& main = mainDb->connection();
    fb::Connection& other = otherDb->connection();
    RecordingWindow window;

private:
    // Built and destroyed with every fixture, so whatever it installs lasts exactly one test.
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

// ---- object_id, sp_id, TableExists ----

TEST_F(BuiltinDatabaseTest, ObjectIdFindsUserTablesOnlyAndBindsTheName) {
    struct Case {
        Tdata_rec name;
        int expected;
    };
    // A name of 300 characters, which the expectation treats as not found rather than as an error.
    const std::string tooLong(300, 'x');
    const std::vector<Case> cases = {
        {Txt("T1"), 1},
        {Txt("t1"), 1},
        {Txt("v1"), 0},             // a view
        {Txt("rdb$relations"), 0},  // a system table
        {Txt("no_such_table"), 0},
        {Txt("o'brien"), 1},  // the quote is part of the name
        {Txt("t1' or '1'='1"), 0},
        {Txt("only_other"), 0},  // a table of the other database
        {Txt(tooLong), 0},
        {Null(), 0},
        {Int(7), 0},
    };
    // The expectations show that the name is compared in upper case and bound as a value:
    // 'o'brien' finds the quoted table O'BRIEN, while the text with embedded quotes finds nothing.
    // There is no caller, so only main, the database SetUp chose, is asked; that is why only_other
    // gives 0. Null and a number also give 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(ValueToText(&c.name));
        Tvar_rec argument;
        static_cast<Tdata_rec&>(argument) = c.name;
        Tdata_rec result = freshResult();
        CallBuiltin(*FindBuiltin("object_id"), &argument, &result);
        EXPECT_EQ(describe(result), "integer:" + std::to_string(c.expected));
    }
}

// Through the dispatcher, the table is looked for in the caller's database, and CurrentConnection
// is left pointing at that database after the call.
TEST_F(BuiltinDatabaseTest, ObjectIdAsksTheCallersDatabase) {
    Tfun_rec* onOther = caller(other);
    Tdata_rec result = freshResult();
    EXPECT_EQ(call(onOther, "object_id", {In(Txt("only_other"))}, &result), "");
    EXPECT_EQ(describe(result), "integer:1");
    EXPECT_EQ(CurrentConnection, &other);

    Tfun_rec* onMain = caller(main);
    EXPECT_EQ(call(onMain, "object_id", {In(Txt("only_other"))}, &result), "");
    EXPECT_EQ(describe(result), "integer:0");
}

TEST_F(BuiltinDatabaseTest, ObjectIdWithoutADatabaseFails) {
    // With no current database and no caller, object_id raises an error instead of returning 0.
    // The message is compared exactly, with its trailing colon.
    CurrentConnection = nullptr;
    Tvar_rec argument;
    static_cast<Tdata_rec&>(argument) = Txt("t1");
    Tdata_rec result = freshResult();
    try {
        CallBuiltin(*FindBuiltin("object_id"), &argument, &result);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "数据库未定义:");
    }
}

TEST_F(BuiltinDatabaseTest, ObjectIdInAProgram) {
    // T1 exists and v1 is a view, so the sum is 1 + 0 = 1.
    const Outcome outcome =
        run("declare @n int\nset @n = object_id('T1') + object_id('v1')\nprint @n", &main);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "1\n");
}

TEST_F(BuiltinDatabaseTest, SpIdIsTheSessionNumberWhateverItIsGiven) {
    // Zero arguments pass a null chain; for three, the records are linked through next. The result
    // is 1 for every count, so the arguments are never read.
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        std::vector<Tvar_rec> arguments(count);
        for (int i = 0; i + 1 < count; ++i) arguments[i].next = &arguments[i + 1];
        Tdata_rec result = freshResult();
        CallBuiltin(*FindBuiltin("sp_id"), count ? &arguments[0] : nullptr, &result);
        EXPECT_EQ(describe(result), "integer:1");
    }
}

// TableExists returns false for an existing table and also for a null program with an empty name.
TEST_F(BuiltinDatabaseTest, TableExistsNeverTakesANameForATable) {
    Tfun_rec* entry = caller(main);
    EXPECT_FALSE(TableExists(entry->program.get(), "t1"));
    EXPECT_FALSE(TableExists(nullptr, ""));
}

// ---- argument counts ----

TEST_F(BuiltinDatabaseTest, ArgumentCountsAreCheckedWithTheirMessages) {
    struct Case {
        const char* name;
        int count;
        const char* error;
    };
    // sp_executesql reports too few arguments with exec's message, as the expected text shows.
    const Case cases[] = {
        {"object_id", 0, "object_id函数传入的参数不足!"},
        {"object_id", 2, "object_id函数传入的参数过多!"},
        {"exec", 0, "exec函数传入的参数不足!"},
        {"exec", 2, "exec函数传入的参数过多!"},
        {"exec_cmd", 0, "exec_cmd函数传入的参数不足!"},
        {"exec_sql", 0, "exec_sql函数传入的参数不足!"},
        {"sp_executesql", 0, "exec函数传入的参数不足!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count));
        std::vector<Tvar_rec> arguments(c.count);
        // Every argument is the text "t1", so a count error cannot be mistaken for a type error.
        // The records are then linked in order.
        for (int i = 0; i < c.count; ++i) static_cast<Tdata_rec&>(arguments[i]) = Txt("t1");
        for (int i = 0; i + 1 < c.count; ++i) arguments[i].next = &arguments[i + 1];
        Tdata_rec result = freshResult();
        try {
            CallBuiltin(*FindBuiltin(c.name), c.count ? &arguments[0] : nullptr, &result);
            // ADD_FAILURE rather than FAIL, so the remaining cases still run after a call that did
            // not raise.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// ---- exec ----

TEST_F(BuiltinDatabaseTest, ExecRunsAProgramTextWithItsOutput) {
    // Prints in the dynamic text land in the fixture's window; TearDown detaches it again.
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    EXPECT_EQ(
        call(from, "exec", {In(Txt("declare @x int\nset @x = 20 + 1\nprint 'x is'\nprint @x"))}),
        "");
    EXPECT_EQ(window.lines, "x is\n21\n");
}

TEST_F(BuiltinDatabaseTest, ExecOfNothingDoesNothing) {
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    // Both a null text and an empty text succeed and print nothing.
    EXPECT_EQ(call(from, "exec", {In(Null())}), "");
    EXPECT_EQ(call(from, "exec", {In(Txt(""))}), "");
    EXPECT_EQ(window.lines, "");
}

TEST_F(BuiltinDatabaseTest, ExecReportsTheDynamicTextsError) {
    Tfun_rec* from = caller(main);
    // The error points at the second line of the dynamic text, not at the caller's line, and it
    // names the undeclared variable.
    const std::string error = call(from, "exec", {In(Txt("print 'a'\nset @nowhere = 1"))});
    EXPECT_NE(error.find("第2行"), std::string::npos) << error;
    EXPECT_NE(error.find("@nowhere"), std::string::npos) << error;
}

TEST_F(BuiltinDatabaseTest, ExecRunsOnTheCallersDatabaseAndCountsItsRows) {
    OutputControl = &window;
    Tfun_rec* onOther = caller(other);
    // The other database's single row goes from 50 to 51 and main's rows stay 1 and 2, so the text
    // ran only where the caller is.
    EXPECT_EQ(call(onOther, "exec", {In(Txt("update t1 set a = a + 1"))}), "");
    EXPECT_EQ(rowCountOf(onOther), 1);
    EXPECT_EQ(rowsOf(other, "select a from t1"), "51\n");
    EXPECT_EQ(rowsOf(main, "select a from t1 order by id"), "1\n2\n");

    Tfun_rec* onMain = caller(main);
    EXPECT_EQ(call(onMain, "exec", {In(Txt("select id from t1"))}), "");
    EXPECT_EQ(rowCountOf(onMain), 2);
    // The update adds a message with its count, and the select adds a result page with 2 rows.
    EXPECT_EQ(window.lines, "msg:影响行数:1\n数据1 rows=2\n");
}

TEST_F(BuiltinDatabaseTest, FunctionsInsideAnExecTextKeepItsRowCount) {
    OutputControl = &window;
    Tfun_rec* onMain = caller(main);
    EXPECT_EQ(call(onMain, "exec",
                   {In(Txt("update t1 set a = a + 1\ndeclare @n int\nset @n = len('ab')"))}),
              "");
    // The count stays at the update's 2 even though a declaration and a function call (len) run
    // after it in the same text.
    EXPECT_EQ(rowCountOf(onMain), 2);
}

TEST_F(BuiltinDatabaseTest, ExecInAProgramPrints) {
    // Given a result value: the dispatcher calls built-in functions only when there is one to
    // receive their value (CallBuiltin).
    Tdata_rec result = freshResult();
    const Outcome outcome =
        run("print 'before'\nexec('print ''inside''')\nprint 'after'", &main, &result);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "before\ninside\nafter\n");
}

// A stored function that runs itself again through exec, without end.
TEST_F(BuiltinDatabaseTest, NestedExecStopsWithAClearError) {
    // The flag value '1' and the stored text are what let the program find the function again by
    // name. Its body calls exec with a text that calls again() once more.
    fb::Query store(&main, "insert into p_object (obj_name, data, flag) values (:n, :d, '1')");
    store.params().byName("n").setValue(fb::Value::text("again"));
    store.params().byName("d").setValue(
        fb::Value::text("create function again() returns int as\n"
                        "exec('declare @r int\nset @r = again()')\n"
                        "return 1"));
    store.execute();

    const Outcome outcome = run("declare @r int\nset @r = again()", &main);
    // The error carries kExecNestingTooDeep instead of running out of stack.
    EXPECT_NE(outcome.error.find(kExecNestingTooDeep), std::string::npos) << outcome.error;

    // The depth is given back on the way out: exec works again at once.
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    EXPECT_EQ(call(from, "exec", {In(Txt("print 'fine'"))}), "");
    EXPECT_EQ(window.lines, "fine\n");
}

// ---- exec_cmd ----

TEST_F(BuiltinDatabaseTest, ExecCmdBindsItsValuesInParameterOrder) {
    struct Case {
        // The statement comes first; the values that follow fill its parameters in the order the
        // parameters first appear.
        std::vector<Argument> arguments;  // the statement, then its values
        std::int32_t rowCount;
        const char* table;  // id|a|b of t1 afterwards
    };
    const Case cases[] = {
        {{In(Txt("update t1 set a = :a where id = :id")), In(Int(5)), In(Int(7))},
         1,
         "7|5|seven\n8|2|eight\n"},
        {{In(Txt("update t1 set a = :a")), In(Int(9))}, 2, "7|9|seven\n8|9|eight\n"},
        // A name used twice is one parameter with one value.
        {{In(Txt("update t1 set a = :v where id = :v - 1")), In(Int(8))},
         1,
         "7|8|seven\n8|2|eight\n"},
        {{In(Txt("update t1 set b = :b where id = :id")), In(Null()), In(Int(8))},
         1,
         "7|1|seven\n8|2|\n"},
        // A value that looks like SQL stays a value.
        {{In(Txt("update t1 set b = :b where id = :id")), In(Txt("x' where 1=1 --")), In(Int(7))},
         1,
         "7|1|x' where 1=1 --\n8|2|eight\n"},
        {{In(Txt("delete from t1 where id = :id")), In(Txt("8"))}, 1, "7|1|seven\n"},
        // Values beyond the parameters are left over.
        {{In(Txt("insert into t1 values (:id, :a, :b)")), In(Int(9)), In(Int(3)), In(Txt("nine")),
          In(Int(99))},
         1,
         "7|1|seven\n8|2|eight\n9|3|nine\n"},
    };
    // @@rowcount is set to -1 beforehand, so a value left over from earlier cannot match. Each
    // case is rolled back and its caller freed, so every case starts from the two schema rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(ValueToText(&c.arguments[0].value));
        Tfun_rec* from = caller(main);
        // A row count that was never written would stay at -1 and fail the comparison.
        variable(from, "@@rowcount")->number_value = -1;
        EXPECT_EQ(call(from, "exec_cmd", c.arguments), "");
        EXPECT_EQ(rowCountOf(from), c.rowCount);
        EXPECT_EQ(rowsOf(main, "select id, a, b from t1 order by id"), c.table);
        main.rollback();
        main.startTransaction();
        FreeFunRec(from);
    }
}

// exec_cmd reports its affected-row count as a message: 2 here, because both rows change.
TEST_F(BuiltinDatabaseTest, ExecCmdReportsTheAffectedRows) {
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    EXPECT_EQ(call(from, "exec_cmd", {In(Txt("update t1 set a = 0"))}), "");
    EXPECT_EQ(window.lines, "msg:影响行数:2\n");
}

// Every failure leaves t1 as it was (a is 1 and 2). A missing value names the parameter, an
// unknown table gives the upper-case name, and a null statement gives an error mentioning SQL.
TEST_F(BuiltinDatabaseTest, ExecCmdFailures) {
    struct Case {
        std::vector<Argument> arguments;
        const char* part;  // a part of the error text
    };
    const Case cases[] = {
        {{In(Txt("update t1 set a = :a where id = :id")), In(Int(5))}, "参数未找到:id"},
        {{In(Txt("update no_such_table set a = 1"))}, "NO_SUCH_TABLE"},
        {{In(Null())}, "SQL"},  // an empty statement
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Tfun_rec* from = caller(main);
        const std::string error = call(from, "exec_cmd", c.arguments);
        EXPECT_NE(error.find(c.part), std::string::npos) << error;
        EXPECT_EQ(rowsOf(main, "select a from t1 order by id"), "1\n2\n");
        FreeFunRec(from);
    }
}

// Calls alternate between the two callers with the same text. Main ends at 101, from its last
// call, and other at 200, so no call reached the wrong database.
TEST_F(BuiltinDatabaseTest, ExecCmdAndExecSqlRunOnEachCallersDatabase) {
    Tfun_rec* onMain = caller(main);
    Tfun_rec* onOther = compiled("other_caller", "declare @a int\ndeclare @b varchar(20)", &other);
    const char* update = "update t1 set a = :a where id = 7";

    EXPECT_EQ(call(onMain, "exec_cmd", {In(Txt(update)), In(Int(100))}), "");
    EXPECT_EQ(call(onOther, "exec_cmd", {In(Txt(update)), In(Int(200))}), "");
    EXPECT_EQ(call(onMain, "exec_cmd", {In(Txt(update)), In(Int(101))}), "");
    EXPECT_EQ(rowsOf(main, "select a from t1 where id = 7"), "101\n");
    EXPECT_EQ(rowsOf(other, "select a from t1 where id = 7"), "200\n");

    const char* select = "select a, b from t1 where id = 7";
    EXPECT_EQ(call(onOther, "exec_sql",
                   {In(Txt(select)), Out(variable(onOther, "@a")), Out(variable(onOther, "@b"))}),
              "");
    EXPECT_EQ(call(onMain, "exec_sql",
                   {In(Txt(select)), Out(variable(onMain, "@a")), Out(variable(onMain, "@b"))}),
              "");
    EXPECT_EQ(describe(*variable(onOther, "@a")), "integer:200");
    EXPECT_EQ(describe(*variable(onOther, "@b")), "varchar:other");
    EXPECT_EQ(describe(*variable(onMain, "@a")), "integer:101");
    EXPECT_EQ(describe(*variable(onMain, "@b")), "varchar:seven");
}

// ---- exec_sql ----

TEST_F(BuiltinDatabaseTest, ExecSqlCopiesTheRowIntoItsOutputs) {
    // How many arguments are values follows from the statement's parameter count, and the
    // remaining arguments line up with the selected fields by position. Only those passed with out
    // are written.
    struct Case {
        const char* name;
        const char* sql;
        bool valueFirst;  // the select takes :id, given as 7
        bool aOut;
        bool bOut;
        const char* a;  // afterwards; both start as 42 and 'old'
        const char* b;
    };
    const Case cases[] = {
        {"both outputs", "select a, b from t1 where id = :id", true, true, true, "integer:1",
         "varchar:seven"},
        {"an output beyond the fields", "select a from t1 where id = :id", true, true, true,
         "integer:1", "varchar:old"},
        {"an argument without out", "select a, b from t1 where id = 8", false, false, true,
         "integer:42", "varchar:eight"},
        {"no row", "select a, b from t1 where id = :id + 100", true, true, true, "integer:42",
         "varchar:old"},
        {"a null field", "select null, b from t1 where id = :id", true, true, true, "integer:null",
         "varchar:seven"},
        {"a field converted", "select b, a from t1 where id = :id", true, false, true, "integer:42",
         "varchar:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RunWithArguments runs the declarations, so @a holds 42 and @b holds 'old' before the
        // call.
        Tfun_rec* from = caller(main, "declare @a int = 42\ndeclare @b varchar(20) = 'old'");
        Tuser_fun* program = from->program.get();
        RunWithArguments(program, nullptr, nullptr, false, nullptr, nullptr);
        Tvar_rec* a = variable(from, "@a");
        Tvar_rec* b = variable(from, "@b");
        std::vector<Argument> arguments = {In(Txt(c.sql))};
        if (c.valueFirst) arguments.push_back(In(Int(7)));
        // In copies the current value with no target, so a field that falls on this position is
        // not stored.
        arguments.push_back(c.aOut ? Out(a) : In(*a));
        arguments.push_back(c.bOut ? Out(b) : In(*b));
        // In "a field converted", field b falls on @a, which is passed only in and stays 42, while
        // field a (1) lands in the varchar @b as "1". In "no row", both outputs stay unchanged.
        EXPECT_EQ(call(from, "exec_sql", arguments), "");
        EXPECT_EQ(describe(*a), c.a);
        EXPECT_EQ(describe(*b), c.b);
        FreeFunRec(from);
    }
}

TEST_F(BuiltinDatabaseTest, ExecSqlShowsItsRowsAndCountsThem) {
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    // The parameter :low gets 0, so both rows are selected: the window shows one result page of 2
    // rows, and @@rowcount is 2.
    EXPECT_EQ(call(from, "exec_sql", {In(Txt("select id from t1 where id > :low")), In(Int(0))}),
              "");
    EXPECT_EQ(window.lines, "数据1 rows=2\n");
    EXPECT_EQ(rowCountOf(from), 2);
}

TEST_F(BuiltinDatabaseTest, FailedExecSqlRaisesAndLeavesItsOutputsAlone) {
    Tfun_rec* from = caller(main, "declare @a int = 42");
    // The declaration must have run before @a has its starting value of 42.
    RunWithArguments(from->program.get(), nullptr, nullptr, false, nullptr, nullptr);
    Tvar_rec* a = variable(from, "@a");
    EXPECT_EQ(call(from, "exec_sql", {In(Txt("select a from t1 where id = 7")), Out(a)}), "");
    ASSERT_EQ(describe(*a), "integer:1");

    // Reset by hand, so the failing calls after it can be seen to leave the value alone.
    a->number_value = 42;
    const std::string error =
        call(from, "exec_sql", {In(Txt("select a from no_such_table")), Out(a)});
    EXPECT_NE(error.find("NO_SUCH_TABLE"), std::string::npos) << error;
    EXPECT_EQ(describe(*a), "integer:42");

    // A select that runs but fails while its rows are read.
    const std::string divided =
        call(from, "exec_sql", {In(Txt("select 1 / (a - 1) from t1 where id = 7")), Out(a)});
    EXPECT_NE(divided.find("divide"), std::string::npos) << divided;
    EXPECT_EQ(describe(*a), "integer:42");
}

// ---- the kept templates of exec_cmd and exec_sql ----

const fb::Query* keptCommand(const fb::Connection& connection) {
    // The exec_cmd template kept for this connection, or null when none is kept.
    return KeptExecStatement(NodeKind::Command, &connection);
}

// A program's loop binds new values to the same text: every row arrives with its own values,
// and the statement is still prepared with that text after the loop.
TEST_F(BuiltinDatabaseTest, ExecCmdInALoopBindsEachCallsValues) {
    // Three passes insert ids 10, 11 and 12, each with a = 2 × id. Each insert prints its own
    // count of 1, and the last one leaves @@rowcount at 1.
    const Outcome outcome =
        run("declare @i int = 10\n"
            "while @i < 13\n"
            "begin\n"
            "  exec_cmd('insert into t1 values (:id, :a, :b)', @i, @i * 2, 'row' + cast(@i as "
            "varchar(9)))\n"
            "  set @i = @i + 1\n"
            "end\n"
            "print @@rowcount",
            &main);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "msg:影响行数:1\nmsg:影响行数:1\nmsg:影响行数:1\n1\n");
    EXPECT_EQ(rowsOf(main, "select id, a, b from t1 where id >= 10 order by id"),
              "10|20|row10\n11|22|row11\n12|24|row12\n");
    // The kept template still holds the loop's text after the run, so every pass reused the one
    // statement.
    ASSERT_NE(keptCommand(main), nullptr);
    EXPECT_EQ(keptCommand(main)->sql(), "insert into t1 values (:id, :a, :b)");
}

// Texts that take turns in one loop: each call runs its own text with its own parameters.
TEST_F(BuiltinDatabaseTest, ExecCmdTextsTakingTurnsRunTheirOwnText) {
    // Passes 1 and 3 add 1 and 3 to row 7 (1 + 1 + 3 = 5), and passes 2 and 4 set row 8's b, the
    // last one to 'turn4'. A mix-up between the two texts would break either column.
    const Outcome outcome =
        run("declare @i int = 1\n"
            "while @i <= 4\n"
            "begin\n"
            "  if @i = 1 or @i = 3\n"
            "  begin\n"
            "    exec_cmd('update t1 set a = a + :step where id = 7', @i)\n"
            "  end\n"
            "  else\n"
            "  begin\n"
            "    exec_cmd('update t1 set b = :text where id = :id', 'turn' + cast(@i as "
            "varchar(9)), 8)\n"
            "  end\n"
            "  set @i = @i + 1\n"
            "end",
            &main);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(rowsOf(main, "select id, a, b from t1 order by id"), "7|5|seven\n8|2|turn4\n");
}

// Each failure is the one a first call gives, and the template serves the next call: the
// same text with the values it lacked, and another text.
TEST_F(BuiltinDatabaseTest, FailedExecCmdLeavesTheTemplateUsable) {
    // Each case fails twice with the same text. Then an update with all of its values gives row 7
    // a = 40, and another text sets b to 'x' in both rows, giving "7|40|x" and "8|2|x".
    struct Case {
        const char* name;
        std::vector<Argument> failing;
        const char* part;  // a part of the error text
    };
    const char* update = "update t1 set a = :a where id = :id";
    const Case cases[] = {
        {"a parameter without a value", {In(Txt(update)), In(Int(5))}, "参数未找到:id"},
        {"an unknown table", {In(Txt("update no_such_table set a = 1"))}, "NO_SUCH_TABLE"},
        {"an error in the text", {In(Txt("updat t1 set a = 1"))}, "updat"},
        {"an error while it runs", {In(Txt("update t1 set a = 1 / (a - a)"))}, "divide"},
        {"no text", {In(Null())}, "SQL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tfun_rec* from = caller(main);
        const std::string first = call(from, "exec_cmd", c.failing);
        EXPECT_NE(first.find(c.part), std::string::npos) << first;
        // The second call must give the very same error as the first, so a failed call must not
        // leave a half-set template behind.
        EXPECT_EQ(call(from, "exec_cmd", c.failing), first);  // again, on the kept template
        EXPECT_EQ(call(from, "exec_cmd", {In(Txt(update)), In(Int(40)), In(Int(7))}), "");
        EXPECT_EQ(call(from, "exec_cmd", {In(Txt("update t1 set b = :b")), In(Txt("x"))}), "");
        EXPECT_EQ(rowsOf(main, "select id, a, b from t1 order by id"), "7|40|x\n8|2|x\n");
        // The rollback and new transaction undo the case's writes, so the next case starts from
        // the schema rows.
        main.rollback();
        main.startTransaction();
        FreeFunRec(from);
    }
}

TEST_F(BuiltinDatabaseTest, FailedExecSqlLeavesTheTemplateUsable) {
    // The declaration runs first so that @a holds 42.
    Tfun_rec* from = caller(main, "declare @a int = 42");
    RunWithArguments(from->program.get(), nullptr, nullptr, false, nullptr, nullptr);
    Tvar_rec* a = variable(from, "@a");
    const char* select = "select a from t1 where id = :id";
    // With no value for :id, the call fails on the missing parameter, and it fails the same way
    // again.
    const std::string first = call(from, "exec_sql", {In(Txt(select))});
    EXPECT_NE(first.find("参数未找到:id"), std::string::npos) << first;
    EXPECT_EQ(call(from, "exec_sql", {In(Txt(select))}), first);
    const std::string missing =
        call(from, "exec_sql", {In(Txt("select a from no_such_table")), Out(a)});
    EXPECT_NE(missing.find("NO_SUCH_TABLE"), std::string::npos) << missing;
    // The unknown table does not touch @a, and the following calls with ids 8 and 7 then read 2
    // and 1 through the same text.
    EXPECT_EQ(describe(*a), "integer:42");
    EXPECT_EQ(call(from, "exec_sql", {In(Txt(select)), In(Int(8)), Out(a)}), "");
    EXPECT_EQ(describe(*a), "integer:2");
    EXPECT_EQ(call(from, "exec_sql", {In(Txt(select)), In(Int(7)), Out(a)}), "");
    EXPECT_EQ(describe(*a), "integer:1");
}

// Programs on two databases take turns, each with the same texts: every call reaches its
// caller's database, and each database keeps a template of its own.
TEST_F(BuiltinDatabaseTest, ProgramsOnTwoDatabasesTakingTurnsUseTheirOwn) {
    const std::string add = "exec_cmd('update t1 set a = a + :n where id = 7', 1)\n";
    const std::string read =
        "declare @a int\nexec exec_sql 'select a from t1 where id = :id', 7, @a out\nprint @a";
    // Two turns add 1 to row 7 in each database: main goes from 1 to 3, and other from 50 to 52.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(run(add, &main).error, "");
        EXPECT_EQ(run(add, &other).error, "");
    }
    const Outcome onMain = run(read, &main);
    const Outcome onOther = run(read, &other);
    EXPECT_EQ(onMain.error, "");
    // exec_sql shows its one row as a page before @a is printed.
    EXPECT_EQ(onMain.printed, "数据1 rows=1\n3\n");
    EXPECT_EQ(onOther.printed, "数据1 rows=1\n52\n");
    ASSERT_NE(keptCommand(main), nullptr);
    ASSERT_NE(keptCommand(other), nullptr);
    // Each connection keeps its own template, and each template names its own connection.
    EXPECT_NE(keptCommand(main), keptCommand(other));
    EXPECT_EQ(keptCommand(main)->connection(), &main);
    EXPECT_EQ(keptCommand(other)->connection(), &other);
}

// Notes at every print whether the kept command statement is prepared then.
class PreparedProbe final : public DebugWindow {
public:
    // Keeps a reference only; the connection must outlive the probe.
    explicit PreparedProbe(const fb::Connection& connection) : m_connection(connection) {}
    std::string states;

    // Records one word per print: "none" when no template is kept, otherwise whether the kept
    // statement is prepared at that moment.
    void PrintText(const std::string&) override {
        const fb::Query* kept = keptCommand(m_connection);
        states += !kept ? "none " : kept->prepared() ? "prepared " : "released ";
    }
    // The remaining outputs are ignored, so only prints leave a trace.
    void PrintInteger(std::int64_t) override {}
    void MessageText(const std::string&) override {}
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override {}

private:
    const fb::Connection& m_connection;
};

// Firebird drops no table that a prepared statement names: a statement is kept prepared only
// while a program that makes no DDL of its own runs, never after DDL, and never once no
// program runs any more.
TEST_F(BuiltinDatabaseTest, ExecCmdStatementsStayPreparedOnlyWhereNoDdlNeedsTheirTables) {
    struct Case {
        const char* name;
        const char* program;  // empty: a direct call, from no running program
        const char* text;
        const char* whileRunning;  // at the print after the call
    };
    const Case cases[] = {
        {"in a running program", "exec_cmd('update t1 set a = 1')\nprint 'x'",
         "update t1 set a = 1", "prepared "},
        {"in a program that drops a table",
         "exec_cmd('update t1 set a = 1')\nprint 'x'\nif 1 = 0 drop table v1",
         "update t1 set a = 1", "released "},
        {"a DDL text", "exec_cmd('alter table t1 add c integer')\nprint 'x'",
         "alter table t1 add c integer", "released "},
        {"called from no running program", "", "update t1 set a = 1", ""},
    };
    // The text of a case's program decides whether the template stays prepared while the program
    // runs. After each case, the template is kept with its text but is no longer prepared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedProbe probe(main);
        // The direct case compiles a caller that only declares a variable, and calls exec_cmd
        // through the dispatcher instead of running a program.
        Tfun_rec* from = caller(main, *c.program ? c.program : "declare @a int = 0");
        if (*c.program) {
            EXPECT_NO_THROW(
                RunWithArguments(from->program.get(), &probe, nullptr, false, nullptr, nullptr));
        } else {
            // No print happens in this case, so the probe records nothing and the expected state
            // is empty.
            EXPECT_EQ(call(from, "exec_cmd", {In(Txt(c.text))}), "");
        }
        // The caller is freed before the checks, so the last two expectations describe the
        // template after the program has gone.
        FreeFunRec(from);
        EXPECT_EQ(probe.states, c.whileRunning);
        ASSERT_NE(keptCommand(main), nullptr);
        EXPECT_EQ(keptCommand(main)->sql(), c.text);
        EXPECT_FALSE(keptCommand(main)->prepared());
        main.rollback();
        main.startTransaction();
    }
}

// Once the program has ended, its dynamic statement holds no table: another program may drop
// the table straight away.
TEST_F(BuiltinDatabaseTest, ATableFilledByExecCmdCanBeDroppedAfterTheRun) {
    // Committed so that the table survives the transaction; the rollback in TearDown would
    // otherwise remove it.
    main.executeDirect("create table scratch (id integer)");
    main.commit();
    main.startTransaction();
    EXPECT_EQ(run("exec_cmd('insert into scratch values (:id)', 1)", &main).error, "");
    // The drop, in a second run, succeeds only if the first run left no prepared statement naming
    // scratch.
    EXPECT_EQ(run("drop table scratch", &main).error, "");
    main.commit();
    main.startTransaction();
    // After a commit, the system table no longer lists SCRATCH.
    EXPECT_EQ(rowsOf(main, "select count(*) from rdb$relations where rdb$relation_name = 'SCRATCH'"),
              "0\n");
}

TEST_F(BuiltinDatabaseTest, AProgramDropsTheTableItsExecCmdFilled) {
    main.executeDirect("create table scratch (id integer)");
    main.commit();
    main.startTransaction();
    // The insert and the drop run in one program; the drop makes the program hold its dynamic
    // statement unprepared.
    const Outcome outcome =
        run("exec_cmd('insert into scratch values (:id)', 1)\ndrop table scratch", &main);
    EXPECT_EQ(outcome.error, "");
    main.commit();
    main.startTransaction();
    Tvar_rec argument;
    static_cast<Tdata_rec&>(argument) = Txt("scratch");
    Tdata_rec result = freshResult();
    // object_id asks main directly, and 0 shows that the drop was committed.
    CallBuiltin(*FindBuiltin("object_id"), &argument, &result);
    EXPECT_EQ(describe(result), "integer:0");
}

// The templates are no programs of the user's: the registry lists the callers alone, and
// freeing the registry frees the templates too.
TEST_F(BuiltinDatabaseTest, TheRegistryDoesNotListTheTemplates) {
    Tfun_rec* from = caller(main, "declare @a int = 0");
    // The declaration runs, so @a exists with a value before it becomes an output.
    RunWithArguments(from->program.get(), nullptr, nullptr, false, nullptr, nullptr);
    const std::size_t listed = FunRecList.size();
    EXPECT_EQ(call(from, "exec_cmd", {In(Txt("update t1 set a = 3"))}), "");
    EXPECT_EQ(call(from, "exec_sql", {In(Txt("select a from t1")), Out(variable(from, "@a"))}), "");
    EXPECT_EQ(FunRecList.size(), listed);
    for (const auto& entry : FunRecList) EXPECT_EQ(entry.get(), from);
    // The live count is two more than the registry lists: one template for exec_cmd and one for
    // exec_sql.
    EXPECT_EQ(LiveCounters.fun, static_cast<std::int64_t>(listed) + 2);  // and the two templates
    // FreeAllFunRecs returns an empty error text and drops both templates, which are unlisted.
    EXPECT_EQ(FreeAllFunRecs(), "");
    EXPECT_EQ(keptCommand(main), nullptr);
    EXPECT_EQ(KeptExecStatement(NodeKind::Select, &main), nullptr);
}

TEST_F(BuiltinDatabaseTest, ExecCmdWorksAgainAfterTheInterpreterEndedAndStarted) {
    EXPECT_EQ(run("exec_cmd('update t1 set a = :a', 5)", &main).error, "");
    EXPECT_NE(keptCommand(main), nullptr);
    // Ending the interpreter drops the kept template.
    EXPECT_EQ(EndInterpreter(), "");
    EXPECT_EQ(keptCommand(main), nullptr);
    StartInterpreter();
    EXPECT_EQ(run("exec_cmd('update t1 set a = :a', 6)", &main).error, "");
    // The second run's 6 overwrites the first run's 5 in both rows, because the update has no
    // where clause.
    EXPECT_EQ(rowsOf(main, "select a from t1 order by id"), "6\n6\n");
}

// A database connected again, and one destroyed: the kept template never names a connection
// that is gone, and calls on the new ones run.
TEST_F(BuiltinDatabaseTest, ExecCmdAfterItsConnectionWentAway) {
    auto scratch = std::make_unique<testing_support::TempDatabase>(kOtherSchema);
    // The address is kept only to ask for a template under it after the database is gone.
    const fb::Connection* gone = &scratch->connection();
    const char* update = "exec_cmd('update t1 set a = :a where id = 7', 60)";
    EXPECT_EQ(run(update, &scratch->connection()).error, "");
    // Reconnecting the same connection object must not leave the template on a connection handle
    // that is no longer open.
    scratch->connection().disconnect();
    scratch->connection().connect();
    EXPECT_EQ(run(update, &scratch->connection()).error, "");
    EXPECT_EQ(rowsOf(scratch->connection(), "select a from t1"), "60\n");
    scratch.reset();

    auto next = std::make_unique<testing_support::TempDatabase>(kOtherSchema);
    EXPECT_EQ(run(update, &next->connection()).error, "");
    EXPECT_EQ(rowsOf(next->connection(), "select a from t1"), "60\n");
    // The only template allowed under the old address is one naming that same address, as a new
    // connection placed there would.
    const fb::Query* kept = KeptExecStatement(NodeKind::Command, gone);
    EXPECT_TRUE(!kept || kept->connection() == gone) << "a template names a destroyed connection";
    next.reset();
    // After both scratch databases are gone, main's row 7 is updated to 60 as well.
    EXPECT_EQ(run(update, &main).error, "");
    EXPECT_EQ(rowsOf(main, "select a from t1 where id = 7"), "60\n");
}

// A window that runs another exec_sql while it shows the rows of one, as the event loop can:
// the inner call gets a template of its own, and the outer call's outputs are its own row.
class NestingWindow final : public DebugWindow {
public:
    // Run once, from the first result page shown, to start the inner call.
    std::function<void()> inside;
    std::string lines;

    void PrintText(const std::string& text) override { lines += text + "\n"; }
    void PrintInteger(std::int64_t value) override { lines += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { lines += "msg:" + text + "\n"; }
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override {
        lines += caption + " rows=" + std::to_string(rows.recordCount()) + "\n";
        // std::exchange clears the hook before calling it, so the inner call's own result page
        // runs nothing and the nesting stops at one level.
        if (auto call = std::exchange(inside, nullptr)) call();
    }
    void ProcessEvents() override {}
};

TEST_F(BuiltinDatabaseTest, AnExecSqlInsideAnotherUsesATemplateOfItsOwn) {
    NestingWindow window;
    OutputControl = &window;
    Tfun_rec* from = caller(main);
    Tvar_rec* a = variable(from, "@a");
    Tvar_rec* b = variable(from, "@b");
    // Stays "not called" if the outer call never shows a page.
    std::string innerError = "not called";
    window.inside = [&] {
        innerError = call(from, "exec_sql",
                          {In(Txt("select b from t1 where id = :id")), In(Int(8)), Out(b)});
    };
    // The outer select reads row 7 into @a alone. Meanwhile the inner call reads row 8's b into
    // @b, and the outer call does not overwrite it, because @b is not one of its arguments.
    EXPECT_EQ(
        call(from, "exec_sql", {In(Txt("select a, b from t1 where id = :id")), In(Int(7)), Out(a)}),
        "");
    EXPECT_EQ(innerError, "");
    EXPECT_EQ(describe(*a), "integer:1");
    EXPECT_EQ(describe(*b), "varchar:eight");
    // Two pages, with the inner call's caption numbered after the outer one's.
    EXPECT_EQ(window.lines, "数据1 rows=1\n数据2 rows=1\n");
    // The kept one serves the next call.
    EXPECT_EQ(call(from, "exec_sql", {In(Txt("select b from t1 where id = 7")), Out(b)}), "");
    EXPECT_EQ(describe(*b), "varchar:seven");
    // Detached before the local window goes out of scope at the end of the test.
    OutputControl = nullptr;
}

// ---- sp_executesql ----

TEST_F(BuiltinDatabaseTest, SpExecutesqlBindsItsDeclaredParameters) {
    struct Case {
        std::vector<Argument> arguments;
        const char* printed;
        const char* error;  // a part of it; empty when the run succeeds
    };
    // The second argument declares the parameters, and the values after it fill them in order. An
    // extra value is an error, and a missing one gives an error naming @x. The quote inside "it's"
    // reaches the text as a value.
    const Case cases[] = {
        {{In(Txt("print 3"))}, "3\n", ""},
        {{In(Txt("print @x")), In(Txt("@x int")), In(Int(5))}, "5\n", ""},
        {{In(Txt("declare @s int\nset @s = @x + @y\nprint @s")), In(Txt("@x int, @y int")),
          In(Int(2)), In(Int(3))},
         "5\n",
         ""},
        {{In(Txt("print @s")), In(Txt("@s varchar(10)")), In(Txt("it's"))}, "it's\n", ""},
        {{In(Txt("print @x")), In(Txt("@x int")), In(Int(5)), In(Int(6))}, "", "多传入参数"},
        {{In(Txt("print @x")), In(Txt("@x int"))}, "", "@x"},
    };
    // A fresh window and caller for each case, so neither output nor variables carry over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(ValueToText(&c.arguments[0].value) + " / " +
                     (c.arguments.size() > 1 ? ValueToText(&c.arguments[1].value) : ""));
        RecordingWindow output;
        OutputControl = &output;
        Tfun_rec* from = caller(main);
        const std::string error = call(from, "sp_executesql", c.arguments);
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        EXPECT_EQ(output.lines, c.printed);
        OutputControl = nullptr;
        FreeFunRec(from);
    }
}

TEST_F(BuiltinDatabaseTest, SpExecutesqlHandsOutputParametersBack) {
    Tfun_rec* from = caller(main, "declare @v int = 1");
    // The declaration runs, so @v holds 1.
    RunWithArguments(from->program.get(), nullptr, nullptr, false, nullptr, nullptr);
    Tvar_rec* v = variable(from, "@v");
    // @x is declared out and bound to @v, so @x × 10 = 10 is written back into @v.
    EXPECT_EQ(
        call(from, "sp_executesql", {In(Txt("set @x = @x * 10")), In(Txt("@x int out")), Out(v)}),
        "");
    EXPECT_EQ(describe(*v), "integer:10");
}

TEST_F(BuiltinDatabaseTest, SpExecutesqlInAProgram) {
    Tdata_rec result = freshResult();  // as in ExecInAProgramPrints
    const Outcome outcome =
        run("declare @n int = 4\nsp_executesql('set @p = @p * 2\nprint @p', '@p int', @n)", &main,
            &result);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "8\n");
}

}  // namespace
