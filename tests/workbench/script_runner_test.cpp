// Running scripts and single statements on real databases: result pages, the memo, commits
// and rollbacks, and the refusals.
#include "workbench/script_runner.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "workbench/qt_text.h"

using testing_support::TempDatabase;

namespace {

// Keeps each result page as lines "A|B", the header first.
class RecordingOwner final : public ResultOwner {
public:
    std::vector<std::vector<std::string>> pages;
    int messagePageShown = 0;

    void AddResultTab(const dataset::DataSet& rows) override {
        std::vector<std::string> page{joined(rows, true)};
        // AddResultTab receives a const reference, but moving the cursor needs non-const calls, so
        // the const is cast away; the walk always starts from first(), so every row is recorded
        // wherever the cursor stood, and it is left at eof.
        auto& cursor = const_cast<dataset::DataSet&>(rows);
        for (cursor.first(); !cursor.eof(); cursor.next()) page.push_back(joined(rows, false));
        pages.push_back(page);
    }
    void ShowMessagePage() override { ++messagePageShown; }

private:
    // With names set, the line is built from the field definitions, otherwise from the current
    // row's values as text, joined by "|" with no leading bar: two fields A and B give "A|B".
    static std::string joined(const dataset::DataSet& rows, bool names) {
        std::string line;
        for (int f = 0; f < rows.fieldCount(); ++f)
            line += (f ? "|" : "") + (names ? rows.fieldDef(f).name : rows.value(f).toText());
        return line;
    }
};

// Each test gets a fresh temporary database, a record named "ScriptDb" connected to it in SetUp, a
// recording owner and the memo string that RunScript writes its outcome into.
class ScriptRunnerTest : public ::testing::Test {
protected:
    TempDatabase db;
    Tdatabase_rec* rec = nullptr;
    RecordingOwner owner;
    std::string memo;

    void SetUp() override {
        rec = &GetDatabaseRec("ScriptDb", 0);
        std::string error;
        // An empty error string means the connection opened; the ASSERT stops SetUp so no test
        // runs on a record without a connection.
        ConnectDbExpress(rec->connection, "", db.file(), db.user(), db.password(), error);
        ASSERT_EQ(error, "");
    }
    // Records go before the fixture's database is dropped.
    void TearDown() override { FreeDatabaseRecs(); }

    // ScriptSource takes UTF-16 text, so the UTF-8 script goes through QString; AutoDdl is the
    // default because most cases run under it.
    bool run(const std::string& script, ScriptCommit commit = ScriptCommit::AutoDdl) {
        return RunScript(rec, ScriptSource{toQString(script).toStdU16String()}, &owner, memo,
                         commit);
    }
    // The one result page the owner got; for an empty page, none but the message page.
    void expectShown(const std::vector<std::string>& page) {
        // An empty expected page means no statement returned rows, so the owner must have been
        // asked for exactly one message page instead.
        if (page.empty()) {
            EXPECT_TRUE(owner.pages.empty());
            EXPECT_EQ(owner.messagePageShown, 1);
            return;
        }
        // A non-empty expectation needs exactly one page, equal line for line, and no message page
        // at all.
        ASSERT_EQ(owner.pages.size(), 1u);
        EXPECT_EQ(owner.pages[0], page);
        EXPECT_EQ(owner.messagePageShown, 0);
    }
    // Read through the fixture's own connection, so only committed work shows.
    std::string column(const std::string& sql) {
        // The query runs on the fixture's connection, not the runner's, so rows still inside the
        // runner's open transaction are not seen.
        fb::Query query(&db.connection(), sql);
        std::string values;
        // Each row's first column is followed by ";": no rows give "", one row holding 1 gives
        // "1;".
        for (const fb::Row& row : query.open().rows) values += row.at(0).toText() + ";";
        return values;
    }
    // Unquoted names are kept in upper case in rdb$relations, so callers pass "T" for a table
    // created as t; the result is 0 or 1.
    int tables(const std::string& name) {
        return std::stoi(
            column("select count(*) from rdb$relations where rdb$relation_name = '" + name + "'"));
    }
    // The message Firebird gives for a statement, taken from another connection.
    std::string messageOf(const std::string& statement) {
        // The statement is meant to fail; its server message is captured here so tests can build
        // the exact memo the runner must produce for it.
        try {
            db.connection().executeDirect(statement);
        } catch (const fb::Error& e) {
            return e.what();
        }
        // A statement that succeeds fails the test and yields an empty message.
        ADD_FAILURE() << "no error from " << statement;
        return {};
    }
};

TEST_F(ScriptRunnerTest, CreateInsertSelectShowsAResultPage) {
    EXPECT_TRUE(
        run("create table t (a int, b varchar(10));\n"
            "insert into t values (1, '中文');\n"
            "select a, b from t"));
    // The memo holds the count of the last counted statement, here the select's one row.
    EXPECT_EQ(memo, "影响行数:1");
    ASSERT_EQ(owner.pages.size(), 1u);
    EXPECT_EQ(owner.pages[0], (std::vector<std::string>{"A|B", "1|中文"}));
    EXPECT_EQ(owner.messagePageShown, 2);
    // The runner commits at the end and leaves no transaction open on the record's connection.
    EXPECT_FALSE(rec->connection.inTransaction());
    // Reading through the other connection shows the insert was committed and the Chinese text
    // survived the UTF-16 round trip.
    EXPECT_EQ(column("select b from t"), "中文;");
}

// Whether a statement gets a result page is the prepared statement's type, not its first word.
TEST_F(ScriptRunnerTest, EveryStatementThatReturnsRowsShowsThem) {
    // db.run works on the fixture's connection, so the table and its row are committed before the
    // runner starts.
    db.run("create table t (a int); insert into t values (1)");
    const struct {
        const char* script;
        std::vector<std::string> page;  // empty: no result page
    } cases[] = {
        {"select a from t", {"A", "1"}},
        {"select*from t", {"A", "1"}},
        {"with c as (select a + 1 x from t) select x from c;", {"X", "2"}},
        {"/* first */ select a from t for update", {"A", "1"}},
        {"SET TERM ^ ;\nexecute block returns (x int) as begin x = 7; suspend; x = 8; suspend; "
         "end^\nSET TERM ; ^",
         {"X", "7", "8"}},
        {"update t set a = a", {}},
        {"update t set a = a where a = 1 returning a", {"A", "1"}},
        {"SET TERM ^ ;\nexecute block as declare x int; begin select a from t into :x; end^", {}},
    };
    // The owner is reset for each case so the pages and message count belong to that script alone.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.script);
        owner = RecordingOwner();
        EXPECT_TRUE(run(row.script)) << memo;
        expectShown(row.page);
        // For a statement with rows the memo counts the rows shown: the block that suspends twice
        // gives {"X","7","8"}, so the count is 2.
        if (!row.page.empty()) {
            EXPECT_EQ(memo, "影响行数:" + std::to_string(row.page.size() - 1));
        }
    }
}

// The row a RETURNING clause or a procedure's output parameters give shows on a page of its
// own, numbered with the run's other pages; the memo counts the rows the statement changed.
TEST_F(ScriptRunnerTest, StatementsThatReturnARowShowIt) {
    // The identity column hands out ids 1 and 2 here, so the first insert case below gets 3; p has
    // output parameters and quiet has none.
    ASSERT_TRUE(
        run("create table t (id int generated by default as identity primary key,\n"
            "  name varchar(10), \"Hits\" int);\n"
            "insert into t (name, \"Hits\") values ('a', 5);\n"
            "insert into t (name, \"Hits\") values ('b', 7);\n"
            "SET TERM !! ;\n"
            "create procedure p (a int) returns (doubled int, word varchar(10)) as\n"
            "begin doubled = a * 2; word = 'w' || a; end !!\n"
            "create procedure quiet (a int) as begin end !!\n"
            "SET TERM ; !!"))
        << memo;
    const struct {
        const char* statement;
        std::vector<std::string> page;  // empty: no result page
        // The row-count memo appears only when the statement changed rows; a delete of the missing
        // id 99 still gets a page whose one row is empty text, with the success memo.
        const char* memo;
    } cases[] = {
        {"insert into t (name) values ('c') returning id, name", {"ID|NAME", "3|c"}, "影响行数:1"},
        {"update t set \"Hits\" = \"Hits\" + 1 where id = 1 returning old.\"Hits\", new.\"Hits\"",
         {"Hits|Hits_1", "5|6"}, "影响行数:1"},
        {"delete from t where id = 2 returning id, name, \"Hits\"", {"ID|NAME|Hits", "2|b|7"},
         "影响行数:1"},
        {"update or insert into t (id, name) values (1, 'z') matching (id) returning id, name",
         {"ID|NAME", "1|z"}, "影响行数:1"},
        {"update or insert into t (id, name) values (9, 'n') matching (id) returning id",
         {"ID", "9"}, "影响行数:1"},
        {"delete from t where id = 99 returning id", {"ID", ""}, "执行成功!"},
        {"execute procedure p 4", {"DOUBLED|WORD", "8|w4"}, "执行成功!"},
        {"execute procedure quiet 4", {}, "执行成功!"},
        {"insert into t (name) values ('d')", {}, "影响行数:1"},
    };
    // Cases share the table, so each one sees the changes of the cases before it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.statement);
        owner = RecordingOwner();
        EXPECT_TRUE(run(row.statement)) << memo;
        EXPECT_EQ(memo, row.memo);
        expectShown(row.page);
    }
    // Id 2 was deleted, 1 renamed to z by the upsert, 9 inserted by the second upsert, and the
    // plain insert took the next identity value, 4.
    EXPECT_EQ(column("select id || name from t order by id"), "1z;3c;4d;9n;");

    // In a script the rows come in the order the statements ran; the memo counts the last.
    owner = RecordingOwner();
    // The select runs before the insert, so its count is 4, and the trailing commit adds no page.
    EXPECT_TRUE(
        run("select count(*) from t;\nexecute procedure p 1;\n"
            "insert into t (name) values ('e') returning name;\ncommit;"))
        << memo;
    EXPECT_EQ(owner.pages, (std::vector<std::vector<std::string>>{
                               {"COUNT", "4"}, {"DOUBLED|WORD", "2|w1"}, {"NAME", "e"}}));
    // COMMIT has no count, so the memo counts the insert before it.
    EXPECT_EQ(memo, "影响行数:1");
}

// The memo counts the script's last statement other than COMMIT and ROLLBACK, the only one
// whose count the runner asks the server for.
TEST_F(ScriptRunnerTest, TheMemoCountsTheLastStatementThatHasACount) {
    db.run("create table t (a int)");
    const struct {
        const char* script;
        const char* memo;
        // Cases leave commit out unless they test Single mode.
        ScriptCommit commit = ScriptCommit::AutoDdl;
    } cases[] = {
        {"update t set a = a;\ninsert into t values (3)", "影响行数:1"},
        {"insert into t values (3);\nupdate t set a = a", "影响行数:3"},
        {"update t set a = a;\ncommit;", "影响行数:2"},
        {"update t set a = a;\ncommit work;\nrollback;\n-- done;", "影响行数:2"},
        {"update t set a = a;\ncreate table u (b int);\ncommit;", "执行成功!"},
        {"update t set a = a;\nselect a from t where a > 9;\ncommit;", "执行成功!"},
        {"update t set a = a;\nselect a from t;", "影响行数:2"},
        {"update t set a = a;\ndelete from t where a = 9", "执行成功!"},
        {"update t set a = a;\nupdate t set a = a where a = 1", "影响行数:1",
         ScriptCommit::Single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The table is reset to rows 1 and 2 before each case, so an unfiltered update counts 2
        // and an insert first makes it 3.
        db.run("delete from t; insert into t values (1); insert into t values (2)");
        EXPECT_TRUE(run(c.script, c.commit)) << memo;
        EXPECT_EQ(memo, c.memo);
    }
}

TEST_F(ScriptRunnerTest, ASelectOfNoRowsEndsWithSuccess) {
    db.run("create table t (a int)");
    // The comment's ";" does not split off a statement; the select has no rows, so the memo is the
    // success message.
    EXPECT_TRUE(run("-- nothing yet;\nselect a from t;"));
    EXPECT_EQ(memo, "执行成功!");
    ASSERT_EQ(owner.pages.size(), 1u);
    // With no rows the page holds only the header.
    EXPECT_EQ(owner.pages[0], std::vector<std::string>{"A"});
}

TEST_F(ScriptRunnerTest, AnErrorRollsBackOnlyWhatWasNotCommitted) {
    // The misspelled keyword makes the insert fail at prepare; its message is taken first so the
    // memo can be matched exactly.
    const std::string bad = "insert into t valuez (2)";
    const std::string message = messageOf(bad);
    EXPECT_FALSE(run("create table t (a int);\ninsert into t values (1);\n" + bad +
                     ";\ninsert into t values (3);"));
    // The memo is the failing statement, a blank line, the server message, then the committed
    // count: 1, the create table, committed alone under AutoDdl.
    EXPECT_EQ(memo, bad + "\n\n" + message + "\n已提交的语句数:1");
    EXPECT_EQ(tables("T"), 1);
    // The table exists, but the insert of 1 was rolled back with the error and the one after it
    // never ran.
    EXPECT_EQ(column("select a from t"), "");
    EXPECT_FALSE(rec->connection.inTransaction());
    // At least one message page is shown for the failure.
    EXPECT_GE(owner.messagePageShown, 1);
}

// DDL commits at once on its own; the script's other work waits for its COMMIT, ROLLBACK or
// end, whether it comes before or after the DDL, and an error rolls back only that work.
TEST_F(ScriptRunnerTest, DdlCommitsAloneAndTheRestWaitsForTheScript) {
    const std::string bad = "insert into t valuez (2)";
    const struct {
        std::string script;
        bool ok;
        const char* rows;  // t's rows afterwards
        // The memo expected after the run, including the committed count when the script fails.
        std::string memo;
    } cases[] = {
        {"create table t (a int);\ncommit;\ninsert into t values (1);\n"
         "create table u (b int);\nrollback;",
         true, "", "执行成功!"},
        {"create table t (a int);\ninsert into t values (1);\nselect a from t;\n"
         "create table u (b int);\nrollback;",
         true, "", "执行成功!"},
        {"create table t (a int);\ninsert into t values (1);\ncreate table u (b int);\n" + bad,
         false, "", bad + "\n\n" + messageOf(bad) + "\n已提交的语句数:2"},
        {"create table t (a int);\ninsert into t values (1);\ncreate table u (b int);", true,
         "1;", "执行成功!"},
    };
    // The owner is not reset between cases, so pages gather across all four scripts.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(run(row.script), row.ok);
        EXPECT_EQ(memo, row.memo);
        // Every case creates both tables, and each DDL committed on its own, so both exist even
        // after a rollback or an error.
        EXPECT_EQ(tables("T") + tables("U"), 2);
        EXPECT_EQ(column("select a from t"), row.rows);
        EXPECT_FALSE(rec->connection.inTransaction());
        // Both tables are dropped so the next case can create them again.
        db.run("drop table t; drop table u");
    }
    // The select after the DDL saw the new table and the script's own row.
    ASSERT_EQ(owner.pages.size(), 1u);
    EXPECT_EQ(owner.pages[0], (std::vector<std::string>{"A", "1"}));
}

// The committed count 3 is the create, the insert of 1 and the insert of 3; the insert of 2 was
// rolled back, the insert of 4 goes with the error, and COMMIT and ROLLBACK themselves are not
// counted.
TEST_F(ScriptRunnerTest, CommitAndRollbackStatementsEndTheWorkSoFar) {
    const std::string bad = "insert into t valuez (5)";
    const std::string message = messageOf(bad);
    EXPECT_FALSE(
        run("create table t (a int);\ninsert into t values (1);\ncommit;\n"
            "insert into t values (2);\nROLLBACK;\ninsert into t values (3);\n"
            "commit work;\ninsert into t values (4);\n" +
            bad));
    EXPECT_EQ(column("select a from t order by a"), "1;3;");
    EXPECT_EQ(memo, bad + "\n\n" + message + "\n已提交的语句数:3");
    EXPECT_FALSE(rec->connection.inTransaction());
}

// As isql runs them: under another terminator COMMIT and ROLLBACK keep the ";" they were
// written with, and SET TERM lines that name ";" under ";" change nothing.
TEST_F(ScriptRunnerTest, ScriptsInTheFormsIsqlRuns) {
    // Under ^ the insert of 2 is rolled back; after going back to ";" the inserts of 4 and 5 are
    // undone by ROLLBACK WORK, and 6 is committed when the script ends.
    EXPECT_TRUE(
        run("create table t (a int);\nset term ^ ;\ninsert into t values (1);^\n"
            "commit;^\ninsert into t values (2);^\nrollback;^\n"
            "insert into t values (3);^\ncommit /* x */ ;^\ninsert into t values (4);^\n"
            "set term ; ^\nset term ;; ;\nset term ; ;\ninsert into t values (5);\n"
            "rollback work;\ninsert into t values (6);\n"))
        << memo;
    EXPECT_EQ(column("select a from t order by a"), "1;3;6;");
    EXPECT_FALSE(rec->connection.inTransaction());
}

// Under ^ a SET TERM that names no terminator goes back to ";", as isql does: the inserts after
// it run one by one.
TEST_F(ScriptRunnerTest, SetTermAloneGoesBackToTheDefaultTerminator) {
    // The line "set term ^" is ended by its own ^, so it names no terminator, and the inserts of 2
    // and 3 then run as separate ";" statements.
    EXPECT_TRUE(
        run("create table t (a int);\nset term ^ ;\ninsert into t values (1)^\nset term ^\n"
            "insert into t values (2);\ninsert into t values (3);\n"))
        << memo;
    EXPECT_EQ(column("select a from t order by a"), "1;2;3;");
}

// The runner owns the transaction: a statement that would keep it open past its end or start
// another stops the run, and the work not yet committed is rolled back.
TEST_F(ScriptRunnerTest, RetainingAndSetTransactionAreRefused) {
    // Upper case, WORK, and RETAIN SNAPSHOT forms are all refused as well.
    for (const std::string statement : {"commit retain", "rollback retain", "set transaction",
                                        "COMMIT WORK RETAIN", "rollback retain snapshot"}) {
        SCOPED_TRACE(statement);
        EXPECT_FALSE(run("create table t (a int);\ninsert into t values (1);\n" + statement +
                         ";\ninsert into t values (2);"));
        // The memo starts with the refused statement and a blank line.
        EXPECT_EQ(memo.substr(0, statement.size() + 2), statement + "\n\n");
        EXPECT_NE(memo.find("Transaction statements are not allowed here"), std::string::npos)
            << memo;
        // The table was committed by its DDL, but the insert of 1 was rolled back and the insert
        // of 2 never ran.
        EXPECT_EQ(column("select count(*) from t"), "0;");
        EXPECT_FALSE(rec->connection.inTransaction());
        // The table is dropped so the next statement's run can create it again.
        db.run("drop table t");
    }
}

TEST_F(ScriptRunnerTest, ScriptWithCommitsSucceeds) {
    EXPECT_TRUE(
        run("create table t (a int);\ninsert into t values (1);\ncommit;\n"
            "update t set a = 2;\ncommit;\n"));
    // The memo counts the update's one row; COMMIT is skipped.
    EXPECT_EQ(memo, "影响行数:1");
    EXPECT_EQ(column("select a from t"), "2;");
    EXPECT_FALSE(rec->connection.inTransaction());
}

// The engine leaves the place of this error unset; the memo shows where the quote opens.
TEST_F(ScriptRunnerTest, AnUnclosedQuoteReportsWhereItOpens) {
    // The quote opens the rest of the text as a name; "insert into " is 12 characters, so the
    // quote sits at column 13 and the count shows nothing committed.
    EXPECT_FALSE(run("insert into \"t values(1);"));
    EXPECT_EQ(memo,
              "insert into \"t values(1);\n\nDynamic SQL Error\n-SQL error code = -104\n"
              "-Unexpected end of command - line 1, column 13\n已提交的语句数:0");
}

TEST_F(ScriptRunnerTest, SetTermProcedureRunsAsOneStatement) {
    // Under ^ the procedure body's inner semicolons stay inside one statement; the memo's 1 is the
    // count select's single row.
    EXPECT_TRUE(
        run("create table t (a int);\n"
            "SET TERM ^ ;\n"
            "create procedure fill (n int) as\n"
            "declare i int = 0;\n"
            "begin\n"
            "  while (i < n) do begin i = i + 1; insert into t values (:i); end\n"
            "end^\n"
            "SET TERM ; ^\n"
            "execute procedure fill 3;\n"
            "select count(*) from t;"));
    EXPECT_EQ(memo, "影响行数:1");
    ASSERT_EQ(owner.pages.size(), 1u);
    EXPECT_EQ(owner.pages[0].at(1), "3");
    EXPECT_EQ(column("select a from t order by a"), "1;2;3;");
}

// The style of Firebird's own sample scripts: blocks ended by a two-character terminator,
// "!" alone inside them, and SET TERM words inside strings and comments left alone.
TEST_F(ScriptRunnerTest, TwoCharacterTerminatorBlocksRunAsIsqlRunsThem) {
    // The "!" inside 'p!' and 'negative!' ends nothing; only "!!" does, and the SET TERM words
    // inside a string and a comment are not read as commands.
    EXPECT_TRUE(
        run("create table t (a int, s varchar(20));\n"
            "create exception e_neg 'negative!';\n"
            "SET TERM !! ;\n"
            "create procedure fill (n int) as\n"
            "declare i int = 0;\n"
            "begin\n"
            "  if (n < 0) then exception e_neg;\n"
            "  while (i < n) do begin i = i + 1; insert into t values (:i, 'p!'); end\n"
            "end !!\n"
            "create trigger t_bi for t before insert as\n"
            "begin\n"
            "  if (new.a != 99) then new.s = coalesce(new.s, '') || '!';\n"
            "end !!\n"
            "SET TERM ; !!\n"
            "execute procedure fill 2;\n"
            "insert into t (a, s) values (3, 'set term');\n"
            "update t set a = 5 /* set term */ where a = 3;\n"
            "commit;"))
        << memo;
    // The trigger appends "!" on insert, so 'p!' becomes 'p!!'; the update to 5 fires no insert
    // trigger, so "set term!" keeps one mark.
    EXPECT_EQ(column("select a || ':' || s from t order by a"), "1:p!!;2:p!!;5:set term!;");
}

// Registered databases connect in dialect 2; a script still runs in the database's own
// dialect, as its isql runs it: quoted names and DATE in dialect 3.
TEST_F(ScriptRunnerTest, ADialectThreeDatabaseTakesQuotedNamesAndDate) {
    // The record's own connection is dialect 2, yet the script below runs as dialect 3.
    ASSERT_EQ(rec->connection.dialect(), 2);
    EXPECT_TRUE(
        run("create table \"h;x\" (id int, \"on\" date);\n"
            "insert into \"h;x\" values (1, '2024-01-02');\n"
            "select \"on\" + 1 from \"h;x\";"))
        << memo;
    ASSERT_EQ(owner.pages.size(), 1u);
    // Date arithmetic adds one day to the stored value, showing DATE is a dialect-3 date type.
    EXPECT_EQ(owner.pages[0].at(1), "2024-01-03");
    EXPECT_EQ(column("select cast(\"on\" as varchar(10)) from \"h;x\""), "2024-01-02;");
}

// In a dialect-1 database double quotes delimit strings, as in its own isql.
TEST(ScriptRunnerDialectOne, DoubleQuotesAreStrings) {
    // A dialect-1 embedded database with its own record name, so it cannot clash with the
    // fixture's record.
    TempDatabase db({}, TempDatabase::Location::Embedded, 1);
    Tdatabase_rec* rec = &GetDatabaseRec("ScriptDb1", 0);
    std::string error, memo;
    ConnectDbExpress(rec->connection, "", db.file(), db.user(), db.password(), error);
    ASSERT_EQ(error, "");
    RecordingOwner owner;
    EXPECT_TRUE(RunScript(rec,
                          ScriptSource{u"create table t (s varchar(10));\n"
                                       u"insert into t values (\"dq\");\n"
                                       u"select s from t where s = \"dq\";"},
                          &owner, memo, ScriptCommit::AutoDdl))
        << memo;
    ASSERT_EQ(owner.pages.size(), 1u);
    EXPECT_EQ(owner.pages[0], (std::vector<std::string>{"S", "dq"}));
    // There is no fixture TearDown here, so the records are freed by hand.
    FreeDatabaseRecs();
}

TEST_F(ScriptRunnerTest, SelectionRunsOnlyTheSelectedStatements) {
    db.run("create table t (a int)");
    const std::u16string text =
        u"insert into t values (1);\ninsert into t values (2);\n"
        u"insert into t values (3);";
    // Positions are UTF-16 offsets into the text; "insert into t values (2);" is 25 characters, so
    // the selection covers the second statement with its terminator.
    const int start = static_cast<int>(text.find(u"insert into t values (2)"));
    EXPECT_TRUE(
        RunScript(rec, ScriptSource{text, start, start + 25}, &owner, memo, ScriptCommit::AutoDdl));
    EXPECT_EQ(column("select a from t"), "2;");
    EXPECT_EQ(memo, "影响行数:1");
}

TEST_F(ScriptRunnerTest, SingleModeLeavesNothingOnFailure) {
    // In Single mode the whole script is one transaction, DDL included, so the error undoes both
    // creates.
    const std::string bad = "insert into u valuez (1)";
    const std::string message = messageOf(bad);
    EXPECT_FALSE(
        run("create table t (a int);\ncreate table u (b int);\n" + bad, ScriptCommit::Single));
    // The memo has no committed count in this mode.
    EXPECT_EQ(memo, bad + "\n\n" + message);
    EXPECT_EQ(tables("T"), 0);
    EXPECT_EQ(tables("U"), 0);
    EXPECT_FALSE(rec->connection.inTransaction());
}

TEST_F(ScriptRunnerTest, SingleModeCommitsAtTheEnd) {
    EXPECT_TRUE(run("create table t (a int);\ncreate table u (b int);", ScriptCommit::Single));
    // The last statement is DDL, which has no count, so the memo is the success message.
    EXPECT_EQ(memo, "执行成功!");
    EXPECT_EQ(tables("T"), 1);
    EXPECT_EQ(tables("U"), 1);
}

TEST_F(ScriptRunnerTest, SingleModeRefusesTransactionStatements) {
    // "commit\n\n" is 8 characters: the refused statement and the blank line; the create before it
    // is rolled back.
    EXPECT_FALSE(run("create table t (a int);\ncommit;", ScriptCommit::Single));
    EXPECT_EQ(memo.substr(0, 8), "commit\n\n");
    EXPECT_EQ(tables("T"), 0);
}

TEST_F(ScriptRunnerTest, AnOpenTransactionRefusesTheRunAndIsLeftAlone) {
    db.run("create table t (a int)");
    // A transaction opened outside the runner on the record's own connection.
    rec->connection.startTransaction();
    rec->connection.executeDirect("insert into t values (7)");
    EXPECT_FALSE(run("insert into t values (8);"));
    // The runner refuses before running anything, leaves that transaction open, and the insert of
    // 8 never happens.
    EXPECT_EQ(memo, "请等待，系统正在事务处理之中...");
    ASSERT_TRUE(rec->connection.inTransaction());
    rec->connection.commit();
    EXPECT_EQ(column("select a from t"), "7;");
}

TEST_F(ScriptRunnerTest, BeginWorkRefusesASecondTransaction) {
    // A null connection gives false rather than an exception; a free connection starts a
    // transaction, and a second call throws TransactionBusyError.
    EXPECT_FALSE(BeginWork(nullptr));
    ASSERT_TRUE(BeginWork(&rec->connection));
    try {
        BeginWork(&rec->connection);
        ADD_FAILURE() << "a second transaction was started";
    } catch (const TransactionBusyError& e) {
        EXPECT_STREQ(e.what(), "请等待，系统正在事务处理之中...");
    }
    EXPECT_TRUE(rec->connection.inTransaction());
    RollbackWork(&rec->connection);
    EXPECT_FALSE(rec->connection.inTransaction());
    // Commit and rollback on a null connection do nothing and do not throw.
    EXPECT_NO_THROW(CommitWork(nullptr));
    EXPECT_NO_THROW(RollbackWork(nullptr));
}

TEST_F(ScriptRunnerTest, MissingRecordOrConnectionIsSystemInfoLost) {
    // Disconnecting first makes the second pass a record with no connection; both passes must
    // throw before touching the memo.
    rec->connection.disconnect();
    for (Tdatabase_rec* record : {static_cast<Tdatabase_rec*>(nullptr), rec}) {
        memo = "before";
        try {
            RunScript(record, ScriptSource{u"select 1 from rdb$database"}, &owner, memo,
                      ScriptCommit::AutoDdl);
            ADD_FAILURE() << "ran without a connection";
        } catch (const SystemInfoLostError& e) {
            EXPECT_STREQ(e.what(), "系统信息丢失,请重新进入此模块!");
        }
        EXPECT_EQ(memo, "before");
    }
}

TEST_F(ScriptRunnerTest, ExecuteStatementCountsAndShows) {
    db.run("create table t (a int); insert into t values (1); insert into t values (2)");
    fb::Connection* c = &rec->connection;
    // For a select the result is the number of rows fetched; "select*from" with no space is still
    // recognized.
    EXPECT_EQ(ExecuteStatement(c, "select a from t", &owner), 2);
    EXPECT_EQ(owner.pages.size(), 1u);
    EXPECT_EQ(ExecuteStatement(c, "select*from t", &owner), 2);
    EXPECT_EQ(owner.pages.size(), 2u);
    // A statement that changed no rows returns 0 and asks for the message page.
    EXPECT_EQ(ExecuteStatement(c, "delete from t where a = 3", &owner), 0);
    EXPECT_EQ(owner.messagePageShown, 1);
    // A null owner gets nothing shown; the update's result is the rows it changed.
    EXPECT_EQ(ExecuteStatement(c, "update t set a = a + 1", nullptr), 2);
    EXPECT_EQ(ExecuteStatement(c, "select a from t", nullptr), 2);
    EXPECT_EQ(owner.pages.size(), 2u);
    // The fixture's connection sees the updated values, so the work was committed.
    EXPECT_EQ(column("select a from t order by a"), "2;3;");
}

TEST_F(ScriptRunnerTest, ExecuteInTransactionCommitsOrRollsBackAndRaises) {
    db.run("create table t (a int not null)");
    fb::Connection* c = &rec->connection;
    // A null connection gives false; on success the transaction is committed and none is left
    // open.
    EXPECT_FALSE(ExecuteInTransaction(nullptr, "insert into t values (1)", &owner));
    EXPECT_TRUE(ExecuteInTransaction(c, "insert into t values (1)", &owner));
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(column("select a from t"), "1;");

    // The not-null column makes this insert fail; the fb::Error is rethrown with the server's own
    // message after the rollback.
    const std::string bad = "insert into t values (null)";
    const std::string message = messageOf(bad);
    try {
        ExecuteInTransaction(c, bad, &owner);
        ADD_FAILURE() << "no error";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_FALSE(c->inTransaction());

    // An open transaction makes the call throw TransactionBusyError and leaves that transaction
    // alone; rolling it back shows only the committed 1.
    c->startTransaction();
    EXPECT_THROW(ExecuteInTransaction(c, "insert into t values (2)", &owner), TransactionBusyError);
    EXPECT_TRUE(c->inTransaction());
    c->rollback();
    EXPECT_EQ(column("select a from t"), "1;");
}

}  // namespace
