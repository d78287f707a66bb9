// Temporary Firebird databases for tests, embedded or through the test server.
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct RunDirectory {
    std::string path;
    RunDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX");
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp folder");
        path = pattern;
        // The private test server runs as another process and must reach these files.
        std::filesystem::permissions(path, std::filesystem::perms::all);
    }
    ~RunDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string nextFile() {
    static std::atomic<int> counter{0};
    return runDirectory() + "/db" + std::to_string(++counter) + ".fdb";
}

}  // namespace

std::string testServer() { return env("VELMORA_TEST_FB_SERVER"); }
std::string testServerPassword() { return env("VELMORA_TEST_FB_PASSWORD"); }

bool serverAvailable() {
    if (!testServer().empty()) return true;
    if (!env("VELMORA_REQUIRE_TEST_SERVER").empty())
        ADD_FAILURE() << "VELMORA_TEST_FB_SERVER is not set but a test server is required";
    return false;
}

const std::string& runDirectory() {
    static RunDirectory directory;
    return directory.path;
}

TempDatabase::TempDatabase(std::string_view ddl, Location location, int dialect)
    : m_file(nextFile()), m_user("SYSDBA"), m_dialect(dialect) {
    if (location == Location::Server) {
        if (testServer().empty()) throw std::runtime_error("VELMORA_TEST_FB_SERVER is not set");
        m_database = testServer() + ":" + m_file;
        m_password = testServerPassword();
    } else {
        m_database = m_file;
        m_password = "masterkey";
    }
    // Each file lives for one test: waiting for the disk on every page would only slow the run.
    fb::createDatabase(m_database, m_user, m_password, m_dialect, fb::ForcedWrites::Off);
    run(ddl);
}

TempDatabase::~TempDatabase() {
    m_connection.reset();
    try {
        fb::dropDatabase(m_database, m_user, m_password);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
}

fb::Connection& TempDatabase::connection() {
    if (!m_connection) {
        m_connection = std::make_unique<fb::Connection>("fixture");
        m_connection->setParam("Database", m_database);
        m_connection->setParam("User_Name", m_user);
        m_connection->setParam("Password", m_password);
        m_connection->setParam("SQLDialect", std::to_string(m_dialect));
        m_connection->connect();
    }
    return *m_connection;
}

void TempDatabase::run(std::string_view script) {
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find(';', start);
        if (end == std::string_view::npos) end = script.size();
        std::string statement(script.substr(start, end - start));
        if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
            connection().executeDirect(statement);
        start = end + 1;
    }
}

}  // namespace testing_support
