// The rows of a statement or of a catalog call on an ODBC connection, read one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/error.h"

namespace odbc {

class Connection;

// How a column's values are read: numbers as exact texts, date and time values as their parts.
enum class ColumnKind : std::uint8_t { Text, Binary, Integer, Decimal, Float, Boolean, Date,
                                       Time, Timestamp };

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
    bool operator==(const Column&) const = default;
};

struct Timestamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool operator==(const Timestamp&) const = default;
};

// One value of the current row: text for texts and numbers ("12.50", "1" for a true bit),
// the bytes for binaries, parts for date and time kinds.
struct Cell {
    bool null = true;
    std::string text;
    Timestamp when;
};

class StatementRows {
public:
    // Runs the statement; throws Error.
    StatementRows(Connection& connection, const std::string& sql);
    // The driver's catalog: its tables of type TABLE (the name is column 3), or the columns of
    // one table (the name is column 4).
    static StatementRows tables(Connection& connection);
    static StatementRows columns(Connection& connection, const std::string& table);

    ~StatementRows();
    StatementRows(StatementRows&&) noexcept;
    StatementRows& operator=(StatementRows&&) noexcept;

    const std::vector<Column>& columns() const { return m_columns; }
    // Moves to the next row and reads its values; false at the end. Throws Error.
    bool next();
    const Cell& cell(int column) const { return m_cells.at(static_cast<std::size_t>(column)); }

private:
    struct Statement;
    explicit StatementRows(std::unique_ptr<Statement> statement);
    void describe();
    void readCell(int column);

    std::unique_ptr<Statement> m_statement;
    std::vector<Column> m_columns;
    std::vector<Cell> m_cells;
};

}  // namespace odbc
