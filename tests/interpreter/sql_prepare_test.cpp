// SQL statements prepared on a real embedded database while their program is compiled.
#include "interpreter/sql_prepare.h"

#include <gtest/gtest.h>

#include <exception>
#include <set>
#include <string>

#include "interpreter/parser.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::Outcome;
using run_harness::RecordingWindow;

// The cases below depend on this schema: t has the columns id and name and holds rows 1 and 2, so
// a name such as nosuch is unknown to Firebird, while work is matched by the #work statements.
constexpr const char* kSchema =
    "create table t (id integer, name varchar(20));"
    "create table work (spid integer, a integer);"
    "insert into t values (1, 'one');"
    "insert into t values (2, 'two')";

// Statements run without an open transaction, each committing on its own: a table a program
// creates is known to its later statements only so.
class SqlPrepareTest : public run_harness::RunTest {
protected:
    // One temporary database serves every test in the suite, so cases that create tables drop them
    // again through their clean-up text.
    static void SetUpTestSuite() {
        database = new testing_support::TempDatabase(kSchema);
        database->connection().setName("velmora_prepare");
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    // Rolls back any transaction a test left open before the harness tears down, so that
    // uncommitted changes cannot reach the next test on the shared connection.
    void TearDown() override {
        if (conn.inTransaction()) conn.rollback();
        RunTest::TearDown();
    }

    // Compiles and runs the text as program "t"; what the compile writes is recorded too.
    Outcome compileAndRun(const std::string& text, fb::Connection* connection) {
        Outcome outcome;
        RecordingWindow window;
        // The window is installed before the compile, so messages the compile writes also end up
        // in outcome.printed; the pointer is reset before the entry is freed.
        OutputControl = &window;
        Tfun_rec* entry = CreateFunRec("t", connection, text, "", nullptr);
        // An exception from either the compile or the run becomes outcome.error, and the entry is
        // freed in both paths.
        try {
            CompileProgram(entry->program.get());
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        OutputControl = nullptr;
        FreeFunRec(entry);
        outcome.printed = window.lines;
        return outcome;
    }

    static testing_support::TempDatabase* database;
    // Each fixture instance binds to the suite's connection, so SetUpTestSuite must have run
    // before a test object is built.
    fb::Connection& conn = database->connection();

private:
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

testing_support::TempDatabase* SqlPrepareTest::database = nullptr;

// Per query of the program's select and command nodes, in the order of the statements, then
// of its cursors: "p" prepared, "w" waiting for its first run, "r" waiting and released after
// each run.
std::string preparationOf(Tuser_fun* program) {
    std::string marks;
    // A prepared query counts as "p" whatever its released flag is; only an unprepared query is
    // split into "r" (released after each run) or "w".
    auto mark = [&](const fb::Query* query, std::uint8_t released) {
        marks += query->prepared() ? "p" : released ? "r" : "w";
    };
    // Statement marks come first in tree order, and cursor marks follow from the variable list, so
    // "wwp" means the first two statements wait and the third is prepared.
    run_harness::forEachNode(program->first_node, [&](Tnode_rec* node) {
        if (node->kind == NodeKind::Select && node->select_object)
            mark(node->select_object->sql_dataset.get(), node->select_object->released_after_run);
        if (node->kind == NodeKind::Command && node->command_object)
            mark(node->command_object->command.get(), node->command_object->released_after_run);
    });
    for (const Tvar_rec* v = program->variables; v; v = v->next)
        if (v->cursor_node && v->cursor_node->select_object)
            mark(v->cursor_node->select_object->sql_dataset.get(),
                 v->cursor_node->select_object->released_after_run);
    return marks;
}

TEST_F(SqlPrepareTest, BrokenStatementFailsTheCompileBeforeAnythingRuns) {
    const struct {
        const char* label;
        const char* text;
        const char* place;    // of the statement's first token
        const char* unknown;  // what Firebird names as unknown
        const char* sql;      // the statement as sent
    } cases[] = {
        {"select_in_a_branch_never_taken", "print 'ran'\nif 1 = 0 select nosuch from nosuchtable",
         "第2行10栏", "-Table unknown\n-NOSUCHTABLE", " select nosuch from nosuchtable"},
        {"columns_counted_in_characters", "print '表格' select nosuch from t", "第1行12栏",
         "-Column unknown\n-NOSUCH", " select nosuch from t"},
        {"select_into", "declare @x int\nprint 'ran'\nselect @x = nosuch from t", "第3行1栏",
         "-Column unknown\n-NOSUCH", " select nosuch from t"},
        {"value_select", "declare @c int\nprint 'ran'\nset @c = (select count(*) from nosuchtable)",
         "第3行11栏", "-Table unknown\n-NOSUCHTABLE", " select count( *) from nosuchtable"},
        {"exists", "print 'ran'\nif exists(select * from nosuchtable) print 'x'", "第2行11栏",
         "-Table unknown\n-NOSUCHTABLE", " select * from nosuchtable"},
        {"insert_with_a_variable",
         "declare @i int\nprint 'ran'\n  insert into nosuchtable values (@i, 'x')", "第3行3栏",
         "-Table unknown\n-NOSUCHTABLE", " insert into nosuchtable values ( :@i , 'x')"},
        {"update", "print 'ran'\nupdate t set nosuch = 1", "第2行1栏", "-Column unknown\n-NOSUCH",
         " update t set nosuch = 1"},
        {"cursor",
         "declare @id int\nprint 'ran'\ndeclare c cursor for select nosuch from t\nopen c",
         "第3行22栏", "-Column unknown\n-NOSUCH", " select nosuch from t"},
    };
    // Column 12 in "print '表格' select" is counted in characters: s is the twelfth character, even
    // though each of the two ideographs takes several bytes in UTF-8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = compileAndRun(c.text, &conn);
        const std::string place = c.place;
        // The error names program t and the place, then repeats the place ahead of a colon before
        // the Firebird message; for 第2行10栏 the prefix is "t 第2行10栏\r\n第2行10栏:".
        const std::string prefix = "t " + place + "\r\n" + place + ":";
        ASSERT_EQ(outcome.error.substr(0, prefix.size()), prefix) << outcome.error;
        const std::string message = outcome.error.substr(prefix.size());
        EXPECT_EQ(message.rfind("Dynamic SQL Error\n", 0), 0u) << message;
        EXPECT_NE(message.find(c.unknown), std::string::npos) << message;
        // The compile writes three messages: the place, the Firebird message and the statement as
        // sent. No "ran" line appears even where print comes first, because the failing prepare
        // stops the compile before the program starts; a statement in a branch that is never taken
        // still fails.
        EXPECT_EQ(outcome.printed, "msg:" + place + ":\nmsg:" + message + "\nmsg:" + c.sql + "\n");
    }
}

// Until the program's own DDL has run, the object is missing or has its old form; and a table
// that a prepared statement uses cannot be dropped.
TEST_F(SqlPrepareTest, StatementsOnObjectsTheProgramMakesRunAfterItsDdl) {
    const struct {
        const char* label;
        const char* before;  // run on the database first
        const char* text;
        const char* printed;
        const char* after;  // clean-up
    } cases[] = {
        {"create_then_use", "",
         "declare @n int\ncreate table fresh (a int)\ninsert into fresh (a) values (1)\n"
         "select @n = count(*) from fresh\nprint @n",
         "msg:影响行数:0\nmsg:影响行数:1\n1\n", "drop table fresh"},
        {"drop_and_create_again", "create table again (a int)",
         "drop table again\ncreate table again (a int, b int)\n"
         "insert into again (a, b) values (1, 2)",
         "msg:影响行数:0\nmsg:影响行数:0\nmsg:影响行数:1\n", "drop table again"},
        {"alter_then_use_the_new_column", "create table widen (a int)",
         "alter table widen add b int\ninsert into widen (a, b) values (1, 2)",
         "msg:影响行数:0\nmsg:影响行数:1\n", "drop table widen"},
        {"cursor_on_a_new_table", "",
         "declare @a int\ncreate table fresh_c (a int)\ninsert into fresh_c (a) values (5)\n"
         "declare c cursor for select a from fresh_c\nopen c\nfetch next from c into @a\n"
         "print @a\nclose c",
         "msg:影响行数:0\nmsg:影响行数:1\n5\n", "drop table fresh_c"},
        {"created_through_exec", "",
         "exec('create table dyn (a int)')\ninsert into dyn (a) values (3)",
         "msg:影响行数:0\nmsg:影响行数:1\n", "drop table dyn"},
        {"inside_an_exec_text", "",
         "exec('create table dyn2 (a int)\ninsert into dyn2 (a) values (3)')",
         "msg:影响行数:0\nmsg:影响行数:1\n", "drop table dyn2"},
        {"create_use_and_drop", "",
         "declare @n int\ncreate table fresh_d (a int)\ninsert into fresh_d (a) values (1)\n"
         "select @n = count(*) from fresh_d\nprint @n\ndrop table fresh_d",
         "msg:影响行数:0\nmsg:影响行数:1\n1\nmsg:影响行数:0\n", ""},
        {"cursor_and_loop_on_a_table_dropped_each_turn", "",
         "declare @i int, @a int\nset @i = 0\nwhile @i < 2\nbegin\n"
         "  create table turn (a int)\n  insert into turn (a) values (@i)\n"
         "  declare c cursor for select a from turn\n  open c\n"
         "  fetch next from c into @a\n  print @a\n  close c\n  deallocate c\n"
         "  drop table turn\n  set @i = @i + 1\nend",
         "msg:影响行数:0\nmsg:影响行数:1\n0\nmsg:影响行数:0\n"
         "msg:影响行数:0\nmsg:影响行数:1\n1\nmsg:影响行数:0\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The before text gives a table its old form ahead of the compile; an empty text skips
        // this step.
        if (*c.before) conn.executeDirect(c.before);
        const Outcome outcome = compileAndRun(c.text, &conn);
        // Clean-up runs before the checks; cases with an empty after text drop their table inside
        // the program.
        if (*c.after) conn.executeDirect(c.after);
        EXPECT_EQ(outcome.error, "");
        // Each DDL statement reports 0 affected rows and each single-row insert reports 1. The
        // loop case repeats this pattern on each turn, which shows that the insert and the cursor
        // follow a table that is dropped and created again.
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

TEST_F(SqlPrepareTest, WhatIsPreparedWhenTheProgramIsCompiled) {
    // A connection that was created but never connected behaves like no connection: its statement
    // waits instead of being prepared.
    fb::Connection idle("idle");  // never connected
    const struct {
        const char* label;
        fb::Connection* connection;
        const char* text;
        const char* marks;
    } cases[] = {
        {"select_and_command", &conn, "select id from t\nupdate t set name = name where id = 0",
         "pp"},
        {"cursor", &conn, "declare c cursor for select id from t where id > 1", "p"},
        {"temporary_tables", &conn,
         "declare @a int\nselect @a = a from #work where spid = @@spid\n"
         "insert into #work (spid, a) values (@@spid, 1)\ncreate table #mine (a int)\n"
         "drop table #mine",
         "wwww"},
        {"tables_the_program_makes", &conn,
         "create table made (a int)\ninsert into made (a) values (1)\nselect id from t", "wwp"},
        {"tables_the_program_drops", &conn,
         "select id from t where id = 0\nselect * from t2\ndrop table t2\ndrop table dbo.[T3]\n"
         "delete from t3",
         "prrrr"},
        {"no_connection", nullptr, "select nosuch from nosuchtable\nupdate nosuch set a = 1", "ww"},
        {"connection_never_connected", &idle, "select nosuch from nosuchtable", "w"},
    };
    // In these cases, statements on # tables or on tables the program creates wait. Statements on
    // tables the program drops, and the drops themselves, are released after each run; t2 and T3
    // match whatever the letter case, dbo. prefix or brackets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tfun_rec* entry = nullptr;
        try {
            // None of these programs should fail to compile, not even those that name unknown
            // tables without a usable connection, so an exception is reported as a failure and the
            // case is skipped.
            entry = compiled("t", c.text, c.connection);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(preparationOf(entry->program.get()), c.marks);
        FreeFunRec(entry);
    }
}

// Records the field count of each result page.
class FieldCountWindow final : public DebugWindow {
public:
    std::string lines;

    void PrintText(const std::string& text) override { lines += text + "\n"; }
    void PrintInteger(std::int64_t value) override { lines += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { lines += "msg:" + text + "\n"; }
    // Only the field count of each page is kept, which shows which column set the statement was
    // prepared with.
    void ResultPage(const std::string&, const dataset::DataSet& rows) override {
        lines += "fields=" + std::to_string(rows.fieldCount()) + "\n";
    }
    void ProcessEvents() override {}
};

// A statement prepared before a column is added still has the old columns: the run used the
// statement the compile prepared.
TEST_F(SqlPrepareTest, RunsUseTheStatementsTheCompilePrepared) {
    conn.executeDirect("create table later (a int)");
    Tfun_rec* entry = compiled("t", "select * from later\nselect * from later", &conn);
    // The column is added only after the compile has prepared both selects.
    conn.executeDirect("alter table later add b int");
    FieldCountWindow window;
    try {
        // Two runs of the same entry show that the second run reuses the statements the compile
        // prepared.
        for (int run = 0; run < 2; ++run)
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    FreeFunRec(entry);
    conn.executeDirect("drop table later");
    // Two runs of two selects give four pages, each with the single column the table had when the
    // program was compiled.
    EXPECT_EQ(window.lines, "fields=1\nfields=1\nfields=1\nfields=1\n");
}

TEST(DdlObjectsOfText, NamesWhatTheProgramsDdlMakesAltersAndDrops) {
    const struct {
        const char* text;
        std::set<std::string, std::less<>> named;
        std::set<std::string, std::less<>> dropped;
    } cases[] = {
        {"create table a1 (x int)", {"a1"}, {}},
        {"alter table a2 add y int", {"a2"}, {}},
        {"drop table dbo.[A3]", {"a3"}, {"a3"}},
        {"RECREATE TABLE A4(x int)", {"a4"}, {"a4"}},
        {"create table #w (x int)\ndrop table #w\ndrop table dbo.#v", {"w", "v"}, {}},
        {"create view v5 as select x from a1", {"v5"}, {}},
        {"create unique descending index i6 on a1 (x)", {"i6"}, {}},
        {"create or alter procedure p7 as begin end", {"p7"}, {}},
        {"exec('create table d8 (x int); drop table d9')", {"d8", "d9"}, {"d9"}},
        {"select x from a1 where drop_date > 0\nupdate a1 set created = 1", {}, {}},
        {"drop table", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Names are lower-cased and lose their dbo. prefix, brackets and # sign. Recreate both
        // names and drops, a name inside an exec text counts, # tables are never listed as
        // dropped, and a bare "drop table" or column names such as drop_date name nothing.
        EXPECT_EQ(DdlObjectsOfText(c.text), (ProgramDdlObjects{c.named, c.dropped}));
    }
}

// A command is DDL by its first word, in any letter case, whatever precedes that word.
TEST(IsDdlStatement, TellsDdlByItsFirstWord) {
    const struct {
        const char* sql;
        bool ddl;
    } cases[] = {
        {"drop table t3", true},
        {"  DROP TABLE T3", true},
        {"Create Or Alter procedure p as begin end", true},
        {"recreate table t (a int)", true},
        {"(alter table t add b int)", true},
        {"insert into t3 values (1)", false},
        {"dropped_rows", false},
        {"update t set drop_flag = 1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Leading spaces and a parenthesis are skipped before the word, while a word that only
        // begins with a DDL keyword, such as dropped_rows, does not count, and the empty text is
        // not DDL.
        EXPECT_EQ(IsDdlStatement(c.sql), c.ddl);
    }
}

}  // namespace
