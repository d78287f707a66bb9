// ConnectDbExpress against real databases, embedded and through the test server.
#include <gtest/gtest.h>

#include "foundation/connect.h"
#include "foundation/dm_data.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using testing_support::TempDatabase;

namespace {

// Runs the query and returns the first column of the first row as text. at() throws if there is no
// row.
std::string firstValue(fb::Connection& c, const char* sql) {
    return fb::Query(&c, sql).open().rows.at(0).at(0).toText();
}

TEST(ConnectDbExpress, OpensALocalFileWithoutHost) {
    TempDatabase db("create table t (id integer); insert into t values (1)");
    TDm_Data dm;
    std::string error = "stale";
    // With an empty host, the file path alone becomes the Database parameter.
    ConnectDbExpress(dm.ado_cnt_master, "", db.file(), "sysdba", "masterkey", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(dm.ado_cnt_master.param("Database"), db.file());
    EXPECT_EQ(firstValue(dm.ado_cnt_master, "select count(*) from t"), "1");
    // After this connect the connection reports SQL dialect 2.
    EXPECT_EQ(dm.ado_cnt_master.dialect(), 2);
}

TEST(ConnectDbExpress, FailureIsATextAndLeavesTheConnectionClosed) {
    TempDatabase db;
    fb::Connection c("x");
    std::string error;
    ConnectDbExpress(c, "", db.file(), "sysdba", "masterkey", error);
    // The first connect must succeed, so that the next failure is seen to close an open
    // connection.
    ASSERT_TRUE(c.connected());
    ConnectDbExpress(c, "", db.file() + ".missing", "sysdba", "", error);
    EXPECT_EQ(error.rfind("连接错误:", 0), 0u) << error;
    EXPECT_NE(error.find(".missing"), std::string::npos);
    EXPECT_FALSE(c.connected());
    // After the failed connect with an empty password, no Password entry is left in the
    // parameters.
    EXPECT_EQ(c.param("Password"), "");  // an empty value removes the entry
    for (const auto& [name, value] : c.params()) EXPECT_NE(name, "Password");
}

TEST(ConnectDbExpress, HostIsJoinedToThePath) {
    fb::Connection c("x");
    std::string error;
    // Port 1 on the loopback refuses at once.
    ConnectDbExpress(c, "127.0.0.1/1", "C:\\data\\a.fdb", "", "", error);
    EXPECT_EQ(c.param("Database"), "127.0.0.1/1:C:\\data\\a.fdb");
    EXPECT_EQ(c.param("User_Name"), "");
    EXPECT_EQ(error.rfind("连接错误:", 0), 0u);
}

TEST(ConnectDbExpress, ReachesADatabaseThroughTheServer) {
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server configured";
    TempDatabase db("create table t (id integer)", TempDatabase::Location::Server);
    fb::Connection c("remote");
    std::string error;
    ConnectDbExpress(c, testing_support::testServer(), db.file(), "SYSDBA", db.password(), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(firstValue(c, "select count(*) from t"), "0");

    ConnectDbExpress(c, testing_support::testServer(), db.file(), "SYSDBA", "wrong", error);
    // The error text is the "连接错误:" prefix followed by the server's own message.
    EXPECT_EQ(error.rfind("连接错误:Your user name and password are not defined", 0), 0u) << error;
    EXPECT_FALSE(c.connected());
}

}  // namespace
