// Programs run from an editor tab with sql type "msserver" on a real embedded database: the
// plain run with its output on the tab's pages, the rollback of a failing run, the store of
// functions and procedures into p_object, and the stale flags a compile leaves.
#include "workbench/program_runner.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "main_window_fixture.h"
#include "platform/fb/query.h"
#include "recording_dialogs.h"
#include "support/temp_database.h"
#include "workbench/connection_use.h"
#include "workbench/f_debug.h"
#include "workbench/qt_text.h"

using testing_support::TempDatabase;

namespace {

// Name under which SetUp registers the database record; FixedHost returns it as the database box's
// text, so a tab built on that host works against this same record.
constexpr const char* kDatabaseName = "ProgDb";

// Keeps every printed text, integer and message in lines, in the order they arrive, and only the
// caption of each result page, so a test can compare a run's output without any widget;
// ProcessEvents does nothing, so a run never yields to an event loop here.
class RecordingWindow final : public DebugWindow {
public:
    std::vector<std::string> lines;
    std::vector<std::string> pages;

    void PrintText(const std::string& text) override { lines.push_back(text); }
    void PrintInteger(std::int64_t value) override { lines.push_back(std::to_string(value)); }
    void MessageText(const std::string& text) override { lines.push_back(text); }
    void ResultPage(const std::string& caption, const dataset::DataSet&) override {
        pages.push_back(caption);
    }
    void ProcessEvents() override {}
};

// Host with a fixed database-box text and one debug-owner slot that SetDebugOwner writes and
// debugOwner reads back; state and visibility changes of a tab are ignored.
class FixedHost final : public EditorTabHost {
public:
    QString databaseBoxText() const override { return QString::fromUtf8(kDatabaseName); }
    void tabStateChanged() override {}
    EditorTab* debugOwner() const override { return owner; }
    void SetDebugOwner(EditorTab* tab) override { owner = tab; }
    void setTabVisible(EditorTab*, bool) override {}
    EditorTab* owner = nullptr;
};

// Each test gets a fresh embedded database, a started interpreter and one database record
// connected to it; TearDown undoes these in reverse order.
class ProgramRunnerTest : public ::testing::Test {
protected:
    // obj_name is the primary key, so a second store under one name has to update its row rather
    // than insert another; flag is plain text, which lets AlterReadsTheStoredFlag seed values that
    // are no number.
    TempDatabase db{
        "create table p_object (obj_name varchar(100) not null primary key, "
        "data blob sub_type text, flag varchar(20));"
        "create table t (a integer)"};
    // Registered as the dialog service for the whole test, so every box a run asks for lands in
    // dialogs.messages instead of on screen and is answered by its first button.
    RecordingDialogs dialogs;
    Tdatabase_rec* rec = nullptr;
    FixedHost host;

    // The record must exist before ConnectDbExpress fills its connection; ASSERT_EQ here ends the
    // test before its body when the connection fails.
    void SetUp() override {
        StartInterpreter();
        rec = &GetDatabaseRec(kDatabaseName, 0);
        std::string error;
        ConnectDbExpress(rec->connection, "", db.file(), db.user(), db.password(), error);
        ASSERT_EQ(error, "");
    }
    void TearDown() override {
        // The pooled statements go before the connection they were prepared on.
        EXPECT_EQ(EndInterpreter(), "");
        // The run may have pointed this global at a window that dies with the test, so it is
        // cleared before the records go.
        OutputControl = nullptr;
        FreeDatabaseRecs();
    }

    // Makes a registry entry on the record's connection with empty text; the default name
    // "debug_1" is the one a new tab's entry gets in these tests.
    Tfun_rec* newEntry(const std::string& name = "debug_1") {
        return CreateFunRec(name, &rec->connection, "", "", nullptr);
    }
    // Runs the text as a new tab's program would; the error text, empty when it ran.
    std::string run(const ProgramText& text, RecordingWindow& window) {
        try {
            // Only a UserError becomes the returned text; any other exception leaves the helper
            // and fails the test.
            RunProgram(*rec, *newEntry(), text, window);
        } catch (const UserError& e) {
            return e.what();
        }
        return "";
    }
    // Whole-text form: the second part of ProgramText is left empty, as in every case below that
    // runs no selection.
    std::string run(const std::string& text, RecordingWindow& window) {
        return run(ProgramText{text, ""}, window);
    }

    // Returns data and flag of the named p_object row, or an empty vector when there is none, so a
    // case can expect {} for nothing stored; it reads through db's own connection, not the
    // record's.
    std::vector<std::string> storedRow(const std::string& name) {
        fb::Query query(&db.connection(), "select data, flag from p_object where obj_name = :n");
        query.params().byName("n").setValue(fb::Value::text(name));
        const fb::ResultSet rows = query.open();
        if (rows.rows.empty()) return {};
        return {rows.rows[0].at(0).toText(), rows.rows[0].at(1).toText()};
    }
    // count(*) is read back as text and converted with stoi.
    int rowsOfT() {
        fb::Query count(&db.connection(), "select count(*) from t");
        return std::stoi(count.open().rows.at(0).at(0).toText());
    }
    // Dialog texts in the order shown, used both as failure messages and as the expected notices.
    std::vector<QString> noticeTexts() const {
        std::vector<QString> texts;
        for (const DialogRequest& r : dialogs.messages) texts.push_back(r.text);
        return texts;
    }
};

// The tab's own pages: print and row counts on the message page, a select on "数据1".
TEST_F(ProgramRunnerTest, TabShowsOutputOnItsMessagePageAndResultPages) {
    TF_debug tab(newEntry(), host);
    // Sql type 1 is the index the main-window test picks as "msserver"; with it the toolbar has to
    // offer a run.
    tab.SetSqlType(1);
    ASSERT_TRUE(tab.SyncToolbar().run);
    tab.editor()->setPlainText(
        "print 'hello'\ninsert into t values (1)\nselect a from t\nprint 7");
    tab.RunEditor();
    // The streamed text is only evaluated when the expectation fails, that is when there is at
    // least one message, so front() has an element.
    EXPECT_TRUE(dialogs.messages.empty()) << noticeTexts().front().toStdString();
    auto* memo = tab.findChild<QPlainTextEdit*>("mem_message");
    ASSERT_NE(memo, nullptr);
    // Prints and row counts share the message page, joined by newlines in statement order; the
    // select writes no line there but adds a result page.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("hello\n影响行数:1\n7"));
    ASSERT_EQ(tab.resultPageCount(), 1);
    auto* pages = tab.findChild<QTabWidget*>("pgc_bottom");
    EXPECT_EQ(pages->tabText(pages->count() - 1), QStringLiteral("数据1"));
    EXPECT_EQ(rowsOfT(), 1);
    // The run ends its transaction whether it commits or not; a connection left in one would block
    // later runs.
    EXPECT_FALSE(rec->connection.inTransaction());
    EXPECT_FALSE(tab.running());
    // After the run the tab's own registry entry has lost its name, as
    // CompileFlagsEveryOtherNamedEntryStale shows for a direct run.
    EXPECT_EQ(tab.registryEntry()->name, "");

    // A second run starts afresh.
    tab.editor()->setPlainText("print 'again'");
    tab.RunEditor();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("again"));
    EXPECT_EQ(tab.resultPageCount(), 0);
}

// A failing run: an error box, the error on the message page, its inserts rolled back.
TEST_F(ProgramRunnerTest, TabErrorRollsBackAndIsShown) {
    TF_debug tab(newEntry(), host);
    tab.SetSqlType(1);
    // The division by a zero variable fails only at run time, after the insert and the print, so
    // both the kept output and the rollback of the insert can be seen.
    tab.editor()->setPlainText(
        "insert into t values (1)\nprint 'before'\ndeclare @i int = 0\nset @i = 1 / @i");
    tab.RunEditor();
    // Exactly one box, of the error type, holding the division-by-zero text.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_NE(dialogs.messages[0].text.indexOf(QStringLiteral("除数不能为零")), -1)
        << dialogs.messages[0].text.toStdString();
    const QString memo = tab.findChild<QPlainTextEdit*>("mem_message")->toPlainText();
    // Output produced before the failure stays on the page, ahead of the error.
    EXPECT_TRUE(memo.startsWith(QStringLiteral("影响行数:1\nbefore\n"))) << memo.toStdString();
    // The message page holds the error's lines, whatever their line breaks.
    QString error = dialogs.messages[0].text;
    // replace changes error in place: the box uses "\r\n" between lines, the page "\n".
    EXPECT_TRUE(memo.endsWith(error.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << memo.toStdString();
    // The insert of the failed run is rolled back, so t is empty again.
    EXPECT_EQ(rowsOfT(), 0);
    EXPECT_FALSE(rec->connection.inTransaction());
}

// The cases share one database and run in order, so each sees what earlier ones stored: the create
// stores flag 1, the duplicate create leaves that row, and the two alters count it to 2 and 3.
TEST_F(ProgramRunnerTest, CreateAndAlterStoreTheWholeTextOnlyWhenItCompiles) {
    const std::string create = "create function twice(@a int) returns int as\nreturn @a * 2";
    const std::string alter = "alter function twice(@a int) returns int as\nreturn @a + @a";
    const std::string extra = "\n-- kept with the text";
    // fails says whether run returns an error text, notices are the expected dialog texts, message
    // is the only line the window may get, row the stored data and flag afterwards.
    const struct {
        const char* what;
        ProgramText text;
        bool fails;
        std::string name;
        std::vector<QString> notices;
        std::string message;
        std::vector<std::string> row;  // data and flag afterwards
    } cases[] = {
        {"a create with a syntax error", {"create function twice(@a int) returns int as\nreturn (", ""},
         true, "twice", {}, "", {}},
        {"a create whose SQL does not prepare",
         {"create procedure fill as\ninsert into no_such_table values (1)", ""}, true, "fill", {},
         "", {}},
        {"create", {create, ""}, false, "twice", {}, "twice：新增成功！", {create, "1"}},
        {"create of an existing name", {create, ""}, false, "twice",
         {QStringLiteral("对象已存在:twice")}, "", {create, "1"}},
        {"alter stores the whole text of a selection", {alter + extra, alter}, false, "twice", {},
         "twice：修改成功！", {alter + extra, "2"}},
        {"alter again", {alter, ""}, false, "twice", {}, "twice：修改成功！", {alter, "3"}},
        {"alter of a missing name", {"alter procedure gone as\nprint 1", ""}, false, "gone",
         {QStringLiteral("对象不存在:gone")}, "", {}},
    };
    // Dialogs are cleared and a new window made for each case, so every expectation concerns that
    // case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        RecordingWindow window;
        const std::string error = run(c.text, window);
        // A syntax error or a statement that cannot be prepared comes back as an error and stores
        // nothing, while an existing or missing name is only a notice box, not an error.
        EXPECT_EQ(!error.empty(), c.fails) << error;
        EXPECT_EQ(noticeTexts(), c.notices);
        // On success the store's message is the one line written to the window; every other case
        // writes nothing.
        EXPECT_EQ(window.lines,
                  c.message.empty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{c.message});
        EXPECT_EQ(storedRow(c.name), c.row);
        EXPECT_FALSE(rec->connection.inTransaction());
    }
}

// Rows stored by other means: the flag counts versions, a missing one counts as none, and one
// that is no number stops the alter before anything is written.
TEST_F(ProgramRunnerTest, AlterReadsTheStoredFlag) {
    // The program names p while each seed row is named 'P'; the alter is expected to find that row
    // and replace its data.
    const std::string alter = "alter procedure p as\nprint 2";
    const struct {
        const char* what;
        const char* seed;
        bool fails;
        std::vector<std::string> row;
    } cases[] = {
        {"a flag of ten", "insert into p_object values ('P', 'old', ' 10 ')", false,
         {alter, "11"}},
        {"no flag", "insert into p_object (obj_name, data) values ('P', 'old')", false,
         {alter, "1"}},
        {"a flag that is no number", "insert into p_object values ('P', 'old', 'x')", true,
         {"old", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each seed, since obj_name is the primary key.
        db.run("delete from p_object");
        db.run(c.seed);
        RecordingWindow window;
        const std::string error = run(alter, window);
        EXPECT_EQ(!error.empty(), c.fails) << error;
        EXPECT_EQ(storedRow("P"), c.row);
        EXPECT_FALSE(rec->connection.inTransaction());
    }
}

// The caller loads the stored function; after an alter it loads the new version.
TEST_F(ProgramRunnerTest, StoredFunctionIsCallableFromAnotherProgram) {
    const std::string call = "declare @r int\nset @r = twice(21)\nprint @r";
    RecordingWindow window;
    // The store gets a window of its own, so caller holds only what the calling program prints: 21
    // * 2 = 42.
    ASSERT_EQ(run("create function twice(@a int) returns int as\nreturn @a * 2", window), "");
    RecordingWindow caller;
    EXPECT_EQ(run(call, caller), "");
    EXPECT_EQ(caller.lines, std::vector<std::string>{"42"});

    ASSERT_EQ(run("alter function twice(@a int) returns int as\nreturn @a * 3", window), "");
    // The alter flags the registry entry the first call loaded as stale, so the next call loads
    // the new body and prints 21 * 3 = 63.
    EXPECT_EQ(FindFunRec(&rec->connection, "twice")->stale, 1);
    RecordingWindow again;
    EXPECT_EQ(run(call, again), "");
    EXPECT_EQ(again.lines, std::vector<std::string>{"63"});
}

// A run marks each other entry that has a name as stale, leaves unnamed ones alone and leaves its
// own entry unflagged and nameless.
TEST_F(ProgramRunnerTest, CompileFlagsEveryOtherNamedEntryStale) {
    Tfun_rec* named = newEntry("other");
    Tfun_rec* unnamed = newEntry("");
    Tfun_rec* own = newEntry();
    RecordingWindow window;
    // Called directly, without the run helper, so a UserError here fails the test as an uncaught
    // exception.
    RunProgram(*rec, *own, ProgramText{"print 1", ""}, window);
    EXPECT_EQ(named->stale, 1);
    EXPECT_EQ(unnamed->stale, 0);
    EXPECT_EQ(own->stale, 0);
    EXPECT_EQ(own->name, "");
    EXPECT_EQ(window.lines, std::vector<std::string>{"1"});
}

// A prepared statement keeps the objects it names in use: a DDL statement of the run, static
// or dynamic, in the program or in a callee, releases them first, so the run commits whole.
TEST_F(ProgramRunnerTest, DdlInARunReleasesThePreparedStatementsBeforeTheCommit) {
    // Two stored procedures seeded straight into p_object with flag '1', for the callee cases
    // below.
    db.run("insert into p_object values ('drop_t3', 'create procedure drop_t3 as\ndrop table t3', '1')");
    db.run("insert into p_object values ('ins_t3', "
           "'create procedure ins_t3 as\ninsert into t3 values (2)', '1')");
    // The inserts and the select into a variable prepare statements that name t3 before the drop
    // in each case.
    const char* const uses = "insert into t3 values (1)\ndeclare @a int\nselect @a = a from t3\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"exec of a text", std::string(uses) +
                               "declare @q varchar(40)\nset @q = 'drop ' + 'table t3'\nexec(@q)"},
        {"exec_cmd of a text", std::string(uses) +
                                   "declare @q varchar(40)\nset @q = 'drop ' + 'table t3'\n"
                                   "exec exec_cmd @q"},
        {"a callee that drops", std::string(uses) + "exec drop_t3"},
        {"a drop after a callee that used the table", "exec ins_t3\ndrop table t3"},
    };
    // t3 is made again for each case; the run must succeed, end its transaction and leave t3 gone,
    // looked up in upper case as Firebird stores relation names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.run("create table t3 (a integer)");
        RecordingWindow window;
        EXPECT_EQ(run(c.text, window), "");
        EXPECT_FALSE(rec->connection.inTransaction());
        fb::Query table(&db.connection(),
                        "select count(*) from rdb$relations where rdb$relation_name = 'T3'");
        EXPECT_EQ(table.open().rows.at(0).at(0).toText(), "0");
    }

    // Used again after its drop, the table is unknown at the statement that uses it.
    db.run("create table t3 (a integer)");
    RecordingWindow window;
    // The third statement uses t3 after its drop, so the run fails there and is rolled back as a
    // whole.
    const std::string error = run("insert into t3 values (1)\ndrop table t3\ninsert into t3 values (2)", window);
    EXPECT_NE(error.find("Table unknown"), std::string::npos) << error;
    // The error names the failing statement's line, the third one.
    EXPECT_NE(error.find("第3行"), std::string::npos) << error;
    EXPECT_FALSE(rec->connection.inTransaction());
    fb::Query table(&db.connection(),
                    "select count(*) from rdb$relations where rdb$relation_name = 'T3'");
    // The rollback also undid the drop: t3 is still there.
    EXPECT_EQ(table.open().rows.at(0).at(0).toText(), "1");
}

// "msserver" chosen in the main window: "执行" runs the program, debugging stays off.
// Programs keep dialect 2, which their rewriting is written for, whatever the database's own:
// on a dialect-1 database, whose scripts divide whole numbers exactly, a program's division of
// whole numbers stays whole, as in T-SQL.
TEST(ProgramDialect, ProgramsKeepDialectTwoOnADialectOneDatabase) {
    // A dialect-1 embedded database of its own; without a fixture the test does the same setup and
    // teardown steps itself.
    TempDatabase db({}, TempDatabase::Location::Embedded, 1);
    StartInterpreter();
    // A record name of its own, apart from the fixture's kDatabaseName.
    Tdatabase_rec& rec = GetDatabaseRec("ProgDb1", 0);
    std::string error;
    ConnectDbExpress(rec.connection, "", db.file(), db.user(), db.password(), error);
    ASSERT_EQ(error, "");
    // Precondition of the test: the database really is dialect 1.
    ASSERT_EQ(rec.connection.databaseDialect(), 1);
    RecordingWindow window;
    Tfun_rec* entry = CreateFunRec("debug_1", &rec.connection, "", "", nullptr);
    // A UserError becomes a failure here, so the printed lines are still checked afterwards.
    try {
        RunProgram(rec, *entry,
                   ProgramText{"declare @s varchar(30)\nselect @s = cast(7 / 2 as varchar(30))\n"
                               "print @s",
                               ""},
                   window);
    } catch (const UserError& e) {
        ADD_FAILURE() << e.what();
    }
    // 7 / 2 kept whole gives 3.
    EXPECT_EQ(window.lines, std::vector<std::string>{"3"});
    // Same order as ProgramRunnerTest::TearDown: interpreter, output target, records.
    EXPECT_EQ(EndInterpreter(), "");
    OutputControl = nullptr;
    FreeDatabaseRecs();
}

class ProgramRunFromWindowTest : public testing_support::MainWindowFixture {
protected:
    TempDatabase target{"create table t (a integer)"};

    // The main window starts on the target database before each test.
    void SetUp() override { startOnTarget(target.file()); }
};

TEST_F(ProgramRunFromWindowTest, RunButtonRunsTheProgramOfAnMsserverTab) {
    // A new editor tab, which becomes the active one.
    child<QToolButton>("btn_new")->click();
    // As the user picks it.
    auto* sqlType = child<QComboBox>("cmb_sql_type");
    sqlType->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it is
    // emitted by hand to reach the same handler.
    emit sqlType->activated(1);
    EditorTab* tab = window->activeEditorTab();
    ASSERT_EQ(tab->sqlType(), 1);
    EXPECT_TRUE(child<QToolButton>("btn_run")->isEnabled());
    // A program can be debugged.
    EXPECT_TRUE(child<QToolButton>("btn_beg")->isEnabled());
    tab->editor()->setPlainText("declare @n int = 6\nset @n = @n * 7\nprint @n");
    // Clicked as the user does, so the run goes through the main window rather than RunProgram
    // directly.
    child<QToolButton>("btn_run")->click();
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
    EXPECT_EQ(tab->page()->findChild<QPlainTextEdit*>("mem_message")->toPlainText(),
              QStringLiteral("42"));
    EXPECT_FALSE(tab->running());
    EXPECT_TRUE(child<QToolButton>("btn_run")->isEnabled());
    // Once the run is over the target's connection is no longer in use.
    EXPECT_FALSE(ConnectionInUse(&FindDatabaseRec("target")->connection));
}

}  // namespace
