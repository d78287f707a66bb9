// Test fixture: a fresh Firebird database in a per-run temporary folder, forced writes off,
// dropped afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/fb/connection.h"

namespace testing_support {

// The server the remote tests use, as "host/port", from VELMORA_TEST_FB_SERVER; empty when
// the tests run without one.
std::string testServer();
std::string testServerPassword();
// False when no server is configured; a test then skips itself. ./test.sh sets
// VELMORA_REQUIRE_TEST_SERVER, so there a missing server fails the test instead.
bool serverAvailable();

// A folder of this test run; removed with its contents when the program ends.
const std::string& runDirectory();

class TempDatabase {
public:
    enum class Location { Embedded, Server };

    // Creates the database in the SQL dialect and runs the DDL script (statements separated
    // by ";").
    explicit TempDatabase(std::string_view ddl = {}, Location location = Location::Embedded,
                          int dialect = 3);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const std::string& file() const { return m_file; }
    // What a connection's "Database" parameter takes: the file, or "host/port:file".
    const std::string& database() const { return m_database; }
    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }

    // A connection of the fixture's own, connected on first use in the database's dialect.
    fb::Connection& connection();
    void run(std::string_view script);

private:
    std::string m_file, m_database, m_user, m_password;
    int m_dialect;
    std::unique_ptr<fb::Connection> m_connection;
};

}  // namespace testing_support
