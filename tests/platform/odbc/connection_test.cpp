// Connection against the SQLite ODBC driver, and brace-quoting of attribute values.
#include "platform/odbc/connection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A fresh folder per test, removed even when the test fails.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velmora_odbc_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The SQLite driver reads attribute values raw (it knows no braces), so its strings are
// written unquoted; the test paths hold no ";".
std::string sqliteString(const fs::path& database) {
    return std::string("Driver=") + kSqliteDriver + ";Database=" + database.string();
}

void expectWellFormed(const std::vector<odbc::Diagnostic>& errors) {
    ASSERT_FALSE(errors.empty());
    for (const odbc::Diagnostic& d : errors) {
        EXPECT_EQ(d.sqlState.size(), 5u) << d.sqlState;
        EXPECT_FALSE(d.message.empty());
    }
}

TEST(ConnectionAttribute, QuotesValuesByTheBraceRule) {
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"PWD", "a;b}c", "PWD={a;b}}c}"},
        {"UID", "x=y", "UID={x=y}"},
        {"Database", "", "Database={}"},
        {"PWD", "}", "PWD={}}}"},
        {"PWD", "}};Driver={evil", "PWD={}}}};Driver={evil}"},
        {"PWD", "{a}", "PWD={{a}}}"},
        {"Server", "db\\main,1433", "Server={db\\main,1433}"},
        {"PWD", "密码;}", "PWD={密码;}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(odbc::connectionAttribute(c.name, c.value), c.expected);
    }
}

TEST(Connection, OpensSqliteAndRunsAQuery) {
    TempDir dir;
    odbc::Connection connection;
    EXPECT_FALSE(connection.connected());
    connection.connect(sqliteString(dir.path() / "a.db"));
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(connection.errors().empty());
    EXPECT_TRUE(fs::exists(dir.path() / "a.db"));

    EXPECT_EQ(connection.executeScalar("select 6*7"), "42");
    connection.executeScalar("create table t (name varchar(20))");
    connection.executeScalar("insert into t values ('数据源')");
    EXPECT_EQ(connection.executeScalar("select name from t"), "数据源");
    EXPECT_EQ(connection.executeScalar("select name from t where 1 = 0"), std::nullopt);
    EXPECT_EQ(connection.executeScalar("select null"), std::nullopt);

    connection.disconnect();
    EXPECT_FALSE(connection.connected());
}

TEST(Connection, ReadsValuesLongerThanOneBuffer) {
    TempDir dir;
    odbc::Connection connection;
    connection.connect(sqliteString(dir.path() / "long.db"));
    std::optional<std::string> value = connection.executeScalar("select printf('%.5000c', 'x')");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, std::string(5000, 'x'));
}

TEST(Connection, FailedConnectFillsErrors) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string connectionString;
        int nativeError;  // the driver's own code
    };
    const Case cases[] = {
        // SQLite's SQLITE_CANTOPEN
        {"missing folder", sqliteString(dir.path() / "no" / "such" / "a.db"), 14},
        // The driver manager itself reports, with no native code.
        {"missing driver", "Driver={" + (dir.path() / "none.so").string() + "};Database=x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        odbc::Connection connection;
        try {
            connection.connect(c.connectionString);
            ADD_FAILURE() << "connect succeeded";
        } catch (const odbc::Error& e) {
            EXPECT_EQ(e.diagnostics(), connection.errors());
            for (const odbc::Diagnostic& d : connection.errors())
                EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos);
        }
        expectWellFormed(connection.errors());
        EXPECT_EQ(connection.errors().front().nativeError, c.nativeError);
        EXPECT_FALSE(connection.connected());
    }
}

TEST(Connection, EachConnectStartsWithNoErrors) {
    TempDir dir;
    odbc::Connection connection;
    EXPECT_THROW(connection.connect(sqliteString(dir.path() / "no" / "a.db")), odbc::Error);
    ASSERT_FALSE(connection.errors().empty());

    connection.connect(sqliteString(dir.path() / "b.db"));
    EXPECT_TRUE(connection.errors().empty());
    EXPECT_TRUE(connection.connected());
}

TEST(Connection, FailedConnectClosesTheEarlierConnection) {
    TempDir dir;
    odbc::Connection connection;
    connection.connect(sqliteString(dir.path() / "c.db"));
    EXPECT_THROW(connection.connect(sqliteString(dir.path() / "no" / "c.db")), odbc::Error);
    EXPECT_FALSE(connection.connected());
    EXPECT_THROW(connection.executeScalar("select 1"), odbc::Error);
}

TEST(Connection, FailedStatementReplacesErrors) {
    TempDir dir;
    odbc::Connection connection;
    connection.connect(sqliteString(dir.path() / "d.db"));
    try {
        connection.executeScalar("select * from missing_table");
        ADD_FAILURE() << "query succeeded";
    } catch (const odbc::Error& e) {
        EXPECT_EQ(e.diagnostics(), connection.errors());
    }
    expectWellFormed(connection.errors());
    EXPECT_NE(connection.errors().front().message.find("missing_table"), std::string::npos);
    EXPECT_TRUE(connection.connected());
    // A statement that works afterwards leaves the last failure's record alone.
    EXPECT_EQ(connection.executeScalar("select 1"), "1");
    EXPECT_FALSE(connection.errors().empty());
}

TEST(Connection, MovesWithItsConnection) {
    TempDir dir;
    odbc::Connection first;
    first.connect(sqliteString(dir.path() / "e.db"));
    odbc::Connection second(std::move(first));
    EXPECT_TRUE(second.connected());
    EXPECT_EQ(second.executeScalar("select 'moved'"), "moved");

    // The moved-from object can open a connection of its own again.
    first.connect(sqliteString(dir.path() / "f.db"));
    EXPECT_EQ(first.executeScalar("select 2"), "2");
}

}  // namespace
