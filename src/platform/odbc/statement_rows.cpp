// Reading result rows and catalog rows of an ODBC statement.
#include "platform/odbc/statement_rows.h"

#include <sqlext.h>

#include <limits>

#include "platform/odbc/connection.h"
#include "platform/odbc/handle.h"

namespace odbc {

// Owns the statement handle. check turns every failure except SQL_NO_DATA into an Error with this
// statement's diagnostics, and returns the code so callers can test it for SQL_NO_DATA.
struct StatementRows::Statement {
    Handle handle;

    explicit Statement(Connection& connection) {
        // Checked before allocating: a null parent would make Handle throw an Error with no
        // records, and the user would see no reason.
        if (!connection.nativeHandle()) throw Error({{0, "08003", "Connection not open"}});
        handle = Handle(SQL_HANDLE_STMT, connection.nativeHandle());
    }
    SQLRETURN check(SQLRETURN rc) const {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw Error(readDiagnostics(SQL_HANDLE_STMT, handle.get()));
        return rc;
    }
};

namespace {

// Any type not listed here, including character types, is read as Text.
ColumnKind kindOf(SQLSMALLINT type) {
    switch (type) {
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return ColumnKind::Binary;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return ColumnKind::Integer;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return ColumnKind::Decimal;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return ColumnKind::Float;
        case SQL_BIT:
            return ColumnKind::Boolean;
        case SQL_TYPE_DATE:
        // Each kind accepts both the ODBC 3 and the older ODBC 2 type code.
        case SQL_DATE:
            return ColumnKind::Date;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return ColumnKind::Time;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return ColumnKind::Timestamp;
        default:
            return ColumnKind::Text;
    }
}

}  // namespace

// Used by the catalog factories, which run their catalog call on the statement before calling
// describe themselves.
StatementRows::StatementRows(std::unique_ptr<Statement> statement)
    : m_statement(std::move(statement)) {}

StatementRows::StatementRows(Connection& connection, const std::string& sql) {
    ClassicLocale locale;
    // Rejected before any handle exists, since a longer text would wrap in the SQLINTEGER length.
    if (sql.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max()))
        throw Error({{0, "HY090", "Statement too long"}});
    m_statement = std::make_unique<Statement>(connection);
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    m_statement->check(SQLExecDirect(m_statement->handle.get(), text.data(),
                                     static_cast<SQLINTEGER>(sql.size())));
    // Columns are read after execution. A statement without a result set has zero columns, so
    // next() then returns false.
    describe();
}

StatementRows StatementRows::tables(Connection& connection) {
    ClassicLocale locale;
    auto statement = std::make_unique<Statement>(connection);
    // Only tables of type "TABLE" are listed. The null catalog, schema and name arguments leave
    // those unrestricted.
    SQLCHAR type[] = "TABLE";
    statement->check(SQLTables(statement->handle.get(), nullptr, 0, nullptr, 0, nullptr, 0, type,
                               SQL_NTS));
    StatementRows rows(std::move(statement));
    rows.describe();
    return rows;
}

StatementRows StatementRows::columns(Connection& connection, const std::string& table) {
    ClassicLocale locale;
    auto statement = std::make_unique<Statement>(connection);
    std::vector<SQLCHAR> name(table.begin(), table.end());
    name.push_back(0);
    // The table name goes in with its explicit length, and the null column name leaves columns
    // unrestricted.
    statement->check(SQLColumns(statement->handle.get(), nullptr, 0, nullptr, 0, name.data(),
                                static_cast<SQLSMALLINT>(table.size()), nullptr, 0));
    StatementRows rows(std::move(statement));
    rows.describe();
    return rows;
}

StatementRows::~StatementRows() = default;
StatementRows::StatementRows(StatementRows&&) noexcept = default;
StatementRows& StatementRows::operator=(StatementRows&&) noexcept = default;

// Column names longer than the buffer arrive truncated. m_cells is resized to match, so readCell
// can index both vectors with the same column number.
void StatementRows::describe() {
    SQLSMALLINT count = 0;
    m_statement->check(SQLNumResultCols(m_statement->handle.get(), &count));
    m_columns.clear();
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        m_statement->check(SQLDescribeCol(m_statement->handle.get(), i, name, sizeof name,
                                          &nameLength, &type, &size, &digits, &nullable));
        m_columns.push_back({reinterpret_cast<const char*>(name), kindOf(type)});
    }
    m_cells.assign(m_columns.size(), Cell{});
}

bool StatementRows::next() {
    ClassicLocale locale;
    // With no columns there is no result set, and SQLFetch would fail.
    if (m_columns.empty()) return false;
    if (m_statement->check(SQLFetch(m_statement->handle.get())) == SQL_NO_DATA) return false;
    // Cells are read in ascending column order on every fetch, and each one is overwritten, so
    // nothing of an earlier row remains.
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) readCell(i);
    return true;
}

// Date and time kinds come as one timestamp structure; everything else as characters or bytes,
// long values in pieces, each piece but the last filling the buffer (less the NUL for text).
void StatementRows::readCell(int column) {
    Cell& cell = m_cells[static_cast<std::size_t>(column)];
    // Reset first: a NULL or a read with no data leaves a default Cell, and only real data sets
    // null to false.
    cell = Cell{};
    const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(column + 1);
    const ColumnKind kind = m_columns[static_cast<std::size_t>(column)].kind;
    SQLLEN indicator = 0;
    if (kind == ColumnKind::Date || kind == ColumnKind::Time || kind == ColumnKind::Timestamp) {
        SQL_TIMESTAMP_STRUCT ts{};
        m_statement->check(SQLGetData(m_statement->handle.get(), number, SQL_C_TYPE_TIMESTAMP,
                                      &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA) return;
        cell.null = false;
        // ODBC gives the fraction in nanoseconds; dividing keeps whole milliseconds, so 123456789
        // becomes 123.
        cell.when = {ts.year,   ts.month,  ts.day, ts.hour, ts.minute, ts.second,
                     static_cast<int>(ts.fraction / 1000000)};
        return;
    }
    const bool binary = kind == ColumnKind::Binary;
    const SQLSMALLINT target = binary ? SQL_C_BINARY : SQL_C_CHAR;
    // A text piece gives up one byte of the buffer to its NUL; a binary piece does not.
    const SQLLEN terminator = binary ? 0 : 1;
    char buffer[4096];
    for (;;) {
        const SQLRETURN rc = m_statement->check(SQLGetData(
            m_statement->handle.get(), number, target, buffer, sizeof buffer, &indicator));
        if (rc == SQL_NO_DATA) break;
        if (indicator == SQL_NULL_DATA) return;
        cell.null = false;
        const SQLLEN room = SQLLEN{sizeof buffer} - terminator;
        // For a text of 10000 bytes, the first call reports 10000, which is more than the
        // 4095-byte room, so 4095 bytes are appended. The second call reports 5905 and again 4095
        // are appended. The third reports 1810 with SQL_SUCCESS, so 1810 are appended and the loop
        // ends with all 10000 bytes.
        const SQLLEN piece = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
        cell.text.append(buffer, static_cast<std::size_t>(piece));
        if (rc == SQL_SUCCESS) break;
    }
}

}  // namespace odbc
