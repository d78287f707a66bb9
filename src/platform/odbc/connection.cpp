// Connection: environment and connection handles, connect, one-value queries.
#include "platform/odbc/connection.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/odbc/handle.h"

namespace odbc {

std::string connectionAttribute(std::string_view name, std::string_view value) {
    std::string text;
    text.reserve(name.size() + value.size() + 3);
    text.append(name);
    text += "={";
    for (char c : value) {
        text += c;
        if (c == '}') text += '}';
    }
    text += '}';
    return text;
}

struct Connection::Handles {
    Handle environment;
    Handle connection;
    bool connected = false;
};

Connection::Connection() = default;
Connection::~Connection() { disconnect(); }
Connection::Connection(Connection&&) noexcept = default;

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        disconnect();
        m_handles = std::move(other.m_handles);
        m_errors = std::move(other.m_errors);
        m_loginTimeout = other.m_loginTimeout;
    }
    return *this;
}

bool Connection::connected() const { return m_handles && m_handles->connected; }

void* Connection::nativeHandle() const {
    return connected() ? m_handles->connection.get() : nullptr;
}

void Connection::fail(std::vector<Diagnostic> diagnostics) {
    m_errors = std::move(diagnostics);
    throw Error(m_errors);
}

void Connection::connect(const std::string& connectionString) {
    ClassicLocale locale;
    m_errors.clear();
    disconnect();
    if (connectionString.size() > static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max()))
        fail({{0, "HY090", "Connection string too long"}});
    if (!m_handles) m_handles = std::make_unique<Handles>();
    Handles& h = *m_handles;
    try {
        if (!h.environment) {
            Handle environment(SQL_HANDLE_ENV, nullptr);
            SQLRETURN rc = SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            if (!SQL_SUCCEEDED(rc)) fail(readDiagnostics(SQL_HANDLE_ENV, environment.get()));
            h.environment = std::move(environment);
        }
        // A fresh connection handle per connect: no attribute of an earlier attempt survives.
        h.connection = Handle(SQL_HANDLE_DBC, h.environment.get());
    } catch (const Error& e) {
        if (m_errors.empty()) m_errors = e.diagnostics();
        throw;
    }
    if (m_loginTimeout > 0) {
        SQLSetConnectAttr(h.connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(m_loginTimeout)), 0);
    }

    // SQLDriverConnect wants a writable buffer; it is wiped so no copy of a password outlives
    // the call. No completed string is asked back, as the driver would echo the password.
    // Sized once, with its NUL, so no reallocation leaves an unwiped copy behind.
    std::vector<SQLCHAR> text(connectionString.size() + 1, 0);
    std::memcpy(text.data(), connectionString.data(), connectionString.size());
    SQLRETURN rc = SQLDriverConnect(h.connection.get(), nullptr, text.data(),
                                    static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0,
                                    nullptr, SQL_DRIVER_NOPROMPT);
    explicit_bzero(text.data(), text.size());
    if (!SQL_SUCCEEDED(rc)) {
        std::vector<Diagnostic> diagnostics = readDiagnostics(SQL_HANDLE_DBC, h.connection.get());
        h.connection.reset();
        fail(std::move(diagnostics));
    }
    h.connected = true;
}

void Connection::disconnect() noexcept {
    ClassicLocale locale;
    if (!m_handles || !m_handles->connection) return;
    Handles& h = *m_handles;
    if (h.connected && !SQL_SUCCEEDED(SQLDisconnect(h.connection.get()))) {
        // An open transaction blocks the disconnect; nothing of it is wanted any more.
        SQLEndTran(SQL_HANDLE_DBC, h.connection.get(), SQL_ROLLBACK);
        SQLDisconnect(h.connection.get());
    }
    h.connected = false;
    h.connection.reset();
}

std::optional<std::string> Connection::executeScalar(const std::string& sql) {
    ClassicLocale locale;
    if (!connected()) fail({{0, "08003", "Connection not open"}});
    if (sql.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max()))
        fail({{0, "HY090", "Statement too long"}});
    Handle statement;
    try {
        statement = Handle(SQL_HANDLE_STMT, m_handles->connection.get());
    } catch (const Error& e) {
        fail(e.diagnostics());
    }
    auto check = [&](SQLRETURN rc) {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            fail(readDiagnostics(SQL_HANDLE_STMT, statement.get()));
        return rc;
    };

    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    if (check(SQLExecDirect(statement.get(), text.data(), static_cast<SQLINTEGER>(sql.size()))) ==
        SQL_NO_DATA)
        return std::nullopt;  // a searched update or delete that touched no row
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(statement.get(), &columns));
    if (columns == 0 || check(SQLFetch(statement.get())) == SQL_NO_DATA) return std::nullopt;

    // Long values come in pieces; each piece but the last fills the buffer up to its NUL.
    std::string value;
    char buffer[1024];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc =
            check(SQLGetData(statement.get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator));
        if (rc == SQL_NO_DATA) break;
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        size_t piece = indicator == SQL_NO_TOTAL || indicator >= SQLLEN{sizeof buffer}
                           ? sizeof buffer - 1
                           : static_cast<size_t>(indicator);
        value.append(buffer, piece);
        if (rc == SQL_SUCCESS) break;
    }
    return value;
}

}  // namespace odbc
