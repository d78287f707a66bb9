// Connections: parameters, connect errors, transactions, embedded and through a server.
#include <gtest/gtest.h>

#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/stored_proc.h"
#include "platform/fb/transaction_scope.h"
#include "support/temp_database.h"

using testing_support::TempDatabase;

namespace {

// Connects in dialect 2; the dialect tests below rely on this.
std::unique_ptr<fb::Connection> connectTo(const TempDatabase& db, const std::string& name) {
    auto c = std::make_unique<fb::Connection>(name);
    c->setParam("Database", db.database());
    c->setParam("User_Name", db.user());
    c->setParam("Password", db.password());
    c->setParam("SQLDialect", "2");
    c->connect();
    return c;
}

std::string count(fb::Connection& c) {
    // The count is read through the given connection, so it shows only what that connection can
    // see.
    return fb::Query(&c, "select count(*) from t").open().rows.at(0).at(0).toText();
}

TEST(ConnectionParams, NameValueSemantics) {
    fb::Connection c("main");
    c.setParam("User_Name", "sysdba");
    // Parameter names match regardless of case: the second call replaces the value, but the first
    // spelling, User_Name, stays.
    c.setParam("user_name", "other");
    c.setParam("Password", "x");
    EXPECT_EQ(c.param("USER_NAME"), "other");
    ASSERT_EQ(c.params().size(), 2u);
    EXPECT_EQ(c.params()[0].first, "User_Name");
    // Setting an empty value removes the parameter, and asking for a missing parameter gives "".
    c.setParam("password", "");
    EXPECT_EQ(c.params().size(), 1u);
    EXPECT_EQ(c.param("Password"), "");
}

TEST(Connection, MissingFileGivesTheEngineMessage) {
    fb::Connection c("x");
    c.setParam("Database", testing_support::runDirectory() + "/missing.fdb");
    c.setParam("User_Name", "SYSDBA");
    try {
        c.connect();
        FAIL() << "connected to a missing file";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.fdb"), std::string::npos) << e.what();
        EXPECT_EQ(e.gdsCode(), 335544344);  // I/O error
    }
    // A failed connect leaves the connection disconnected.
    EXPECT_FALSE(c.connected());
}

// The database's own dialect is read when connecting, whatever dialect the connection
// prepares its statements in, and is forgotten with the attachment.
TEST(Connection, ReadsTheDatabaseDialectOnConnect) {
    for (int created : {1, 3}) {
        SCOPED_TRACE(created);
        // A database with no schema, created embedded in dialect 1 and then in dialect 3, while
        // connectTo always uses dialect 2.
        TempDatabase db({}, TempDatabase::Location::Embedded, created);
        auto c = connectTo(db, "dialect");
        EXPECT_EQ(c->dialect(), 2);
        EXPECT_EQ(c->databaseDialect(), created);
        c->disconnect();
        EXPECT_EQ(c->databaseDialect(), 0);
    }
}

// A statement asks for the dialect it is written in: DATE is refused in dialect 2 only.
TEST(Connection, ExecuteDirectInADialect) {
    TempDatabase db;
    auto c = connectTo(db, "dialect");
    // Without a dialect argument the statement runs in the connection's dialect 2, where DATE is
    // refused. Passing 3 accepts both DATE and the quoted column name.
    EXPECT_THROW(c->executeDirect("create table d2 (a date)"), fb::Error);
    c->executeDirect("create table d3 (a date, \"b c\" int)", 3);
    // The count is read through the fixture's own connection, so it shows the table was committed.
    // The unquoted name is stored as D3, and the quoted column "b c" makes the second of its two
    // fields.
    EXPECT_EQ(fb::Query(&db.connection(), "select count(*) from rdb$relation_fields "
                                          "where rdb$relation_name = 'D3'")
                  .open()
                  .rows.at(0)
                  .at(0)
                  .toText(),
              "2");
}

class TransactionTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the database exists before a and
    // b connect to it.
    TempDatabase db{"create table t (id integer)"};
    std::unique_ptr<fb::Connection> a = connectTo(db, "a");
    std::unique_ptr<fb::Connection> b = connectTo(db, "b");
};

TEST_F(TransactionTest, StatementsOutsideATransactionCommitOnTheirOwn) {
    a->executeDirect("insert into t values (1)");
    EXPECT_EQ(count(*b), "1");
}

TEST_F(TransactionTest, ExplicitTransactionCommitsOrRollsBackEverything) {
    a->startTransaction();
    EXPECT_TRUE(a->inTransaction());
    // A second start while a transaction is open throws, and the first transaction carries on.
    EXPECT_THROW(a->startTransaction(), fb::Error);
    a->executeDirect("insert into t values (1)");
    // a sees its own uncommitted insert, and b does not.
    EXPECT_EQ(count(*a), "1");
    EXPECT_EQ(count(*b), "0");
    a->rollback();
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(count(*a), "0");

    a->startTransaction();
    a->executeDirect("insert into t values (2)");
    a->commit();
    EXPECT_EQ(count(*b), "1");
}

TEST_F(TransactionTest, DisconnectRollsBackAnOpenTransaction) {
    a->startTransaction();
    a->executeDirect("insert into t values (1)");
    a->disconnect();
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(count(*b), "0");
}

TEST_F(TransactionTest, FailedStatementLeavesNothingBehind) {
    // The text cannot be converted to an integer. Nothing is committed, and no transaction is left
    // open.
    EXPECT_THROW(a->executeDirect("insert into t values ('not a number')"), fb::Error);
    EXPECT_EQ(count(*b), "0");
    EXPECT_FALSE(a->inTransaction());
}

// A statement apart commits on its own, failing or not the explicit transaction and its work
// stay as they were.
TEST_F(TransactionTest, AStatementApartLeavesTheTransactionAlone) {
    a->startTransaction();
    a->executeDirect("insert into t values (1)");
    // The apart insert reports a count of 1 for its single row, and b sees only that row, not the
    // transaction's.
    EXPECT_EQ(a->executeApart("insert into t values (2)"), 1u);
    EXPECT_EQ(count(*b), "1");
    EXPECT_THROW(a->executeApart("insert into t values ('not a number')"), fb::Error);
    ASSERT_TRUE(a->inTransaction());
    EXPECT_EQ(count(*a), "2");
    a->rollback();
    // After the rollback, only the apart insert remains.
    EXPECT_EQ(count(*b), "1");
}

// A scope rolls back what was not committed, whether it is left normally, by an error or
// early; work committed inside it, and statements outside any transaction, stay.
TEST_F(TransactionTest, AScopeKeepsOnlyCommittedWork) {
    {
        a->startTransaction();
        // Inside this scope the first insert is committed and a second transaction is started.
        // Leaving the scope rolls back only that second one.
        fb::TransactionScope work(*a);
        a->executeDirect("insert into t values (1)");
        a->commit();
        a->startTransaction();
        a->executeDirect("insert into t values (2)");
    }
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(count(*b), "1");

    // The error escapes the block, and leaving the scope on the way rolls back the insert of 3.
    EXPECT_THROW(
        {
            a->startTransaction();
            fb::TransactionScope work(*a);
            a->executeDirect("insert into t values (3)");
            a->executeDirect("insert into t values ('not a number')");
        },
        fb::Error);
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(count(*b), "1");

    a->startTransaction();
    fb::TransactionScope work(*a);
    a->executeDirect("insert into t values (4)");
    // Rolling back early leaves the scope with no transaction. The insert of 5 then runs outside
    // any transaction and commits itself, making two rows: 1 and 5.
    work.rollback();
    EXPECT_FALSE(a->inTransaction());
    a->executeDirect("insert into t values (5)");
    EXPECT_EQ(count(*b), "2");
}

TEST(StoredProc, BindsInputsByNameAndReturnsOutputs) {
    TempDatabase db;
    // The procedure is created through the fixture's connection before c connects.
    db.connection().executeDirect(
        "create procedure calc (a integer, b varchar(10)) returns (doubled integer, "
        "shout varchar(20)) as begin doubled = a * 2; shout = b || '!'; end");
    auto c = connectTo(db, "c");
    fb::StoredProc proc(c.get());
    proc.setProcedureName("CALC");
    // Four parameters: the two inputs first, then the two outputs.
    ASSERT_EQ(proc.params().count(), 4);
    EXPECT_EQ(proc.params()[0].direction, fb::ParamDirection::Input);
    EXPECT_EQ(proc.params()[2].direction, fb::ParamDirection::Output);
    EXPECT_EQ(proc.params()[1].dataType, fb::DataType::String);
    proc.params().byName("B").setValue(fb::Value::text("hi"));
    // The integer input is given as text, "21", and converted, so DOUBLED comes out as 42.
    proc.params().byName("A").setValue(fb::Value::text("21"));
    proc.execProc();
    EXPECT_EQ(proc.params().byName("DOUBLED").value.toText(), "42");
    EXPECT_EQ(proc.params().byName("SHOUT").value.toText(), "hi!");

    // An unknown procedure name throws as soon as it is set.
    EXPECT_THROW(proc.setProcedureName("NO_SUCH"), fb::Error);
}

std::string forcedWrites(fb::Connection& c) {
    return fb::Query(&c, "select mon$forced_writes from mon$database").open().rows.at(0).at(0)
        .toText();
}

TEST(CreateDatabase, WritesThroughToDiskUnlessAskedNotTo) {
    const struct {
        fb::ForcedWrites mode;
        const char* flag;
    } cases[] = {{fb::ForcedWrites::On, "1"}, {fb::ForcedWrites::Off, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const std::string file = testing_support::runDirectory() + "/forced" + c.flag + ".fdb";
        // The database is made with SYSDBA, an empty password and dialect 3. The connection's
        // block closes before the drop, so no attachment is open when the file is dropped.
        fb::createDatabase(file, "SYSDBA", "", 3, c.mode);
        {
            fb::Connection connection("forced");
            connection.setParam("Database", file);
            connection.setParam("User_Name", "SYSDBA");
            connection.connect();
            EXPECT_EQ(forcedWrites(connection), c.flag);
        }
        fb::dropDatabase(file, "SYSDBA", "");
    }
}

// The fixture's files are thrown away after each test: nothing needs to wait for the disk.
TEST(TempDatabaseFiles, HaveForcedWritesOffEmbeddedAndOnTheServer) {
    TempDatabase embedded;
    EXPECT_EQ(forcedWrites(embedded.connection()), "0");
    // The embedded check has already run before the skip.
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server configured";
    TempDatabase remote("", TempDatabase::Location::Server);
    EXPECT_EQ(forcedWrites(remote.connection()), "0");
}

TEST(ServerConnection, ReachesADatabaseThroughTheServer) {
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server configured";
    TempDatabase db("create table t (id integer); insert into t values (7)",
                    TempDatabase::Location::Server);
    auto c = connectTo(db, "remote");
    EXPECT_EQ(count(*c), "1");

    fb::Connection wrong("wrong");
    wrong.setParam("Database", db.database());
    wrong.setParam("User_Name", "SYSDBA");
    // The refusal is recognised by a part of the engine's message.
    wrong.setParam("Password", "not-the-password");
    try {
        wrong.connect();
        FAIL() << "wrong password accepted";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("user name and password are not defined"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
