// A connection to an ODBC data source, opened by connection string.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/error.h"

namespace odbc {

// "name={value}" with every "}" of value doubled, so that ";", "=" or "}" in value cannot
// end it early and add attributes. Some drivers read values their own way (the SQLite
// driver takes them raw); callers that target such a driver must check their values.
std::string connectionAttribute(std::string_view name, std::string_view value);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the source without prompting, closing any earlier connection first. The string
    // (which may hold a password) is not kept: the copy handed to the driver is wiped.
    // Throws Error after filling errors().
    void connect(const std::string& connectionString);
    void disconnect() noexcept;
    bool connected() const;

    // Seconds a later connect may wait for the login; 0 leaves the driver's default.
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }

    // First column of the first row as text; empty when there is no row or it is NULL.
    // Throws Error after filling errors().
    std::optional<std::string> executeScalar(const std::string& sql);

    // Diagnostics of the last failed operation in the driver's order; a failure replaces
    // them and each connect starts by clearing them.
    const std::vector<Diagnostic>& errors() const { return m_errors; }

    // The driver's connection handle (SQLHDBC) for the layer's statement classes; null while
    // not connected.
    void* nativeHandle() const;

private:
    struct Handles;

    [[noreturn]] void fail(std::vector<Diagnostic> diagnostics);

    std::unique_ptr<Handles> m_handles;
    std::vector<Diagnostic> m_errors;
    int m_loginTimeout = 0;
};

}  // namespace odbc
