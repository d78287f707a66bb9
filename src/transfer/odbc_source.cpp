// An ODBC source: catalog calls, and rows whose values keep their nature (numbers, dates).
#include "transfer/odbc_source.h"

#include <algorithm>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement_rows.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/float_text.h"

namespace transfer {

namespace {

using odbc::ColumnKind;

fb::Value dateValue(ColumnKind kind, const odbc::Timestamp& t, const fb::Value& fallback) {
    double date = 0, time = 0;
    if (kind != ColumnKind::Time && !rtl::tryEncodeDate(t.year, t.month, t.day, date))
        return fallback;
    if (kind != ColumnKind::Date &&
        !rtl::tryEncodeTime(t.hour, t.minute, t.second, t.millisecond, time))
        return fallback;
    if (kind == ColumnKind::Date) return fb::Value::date(date);
    if (kind == ColumnKind::Time) return fb::Value::time(time);
    return fb::Value::dateTime(rtl::combineDateTime(date, time));
}

fb::Value cellValue(ColumnKind kind, const odbc::Cell& cell) {
    if (cell.null) return {};
    const fb::Value text = fb::Value::text(cell.text);
    switch (kind) {
        case ColumnKind::Integer: {
            long long number = 0;
            return rtl::tryTextToInt64(cell.text, number) ? fb::Value::integer(number) : text;
        }
        case ColumnKind::Float: {
            rtl::Extended number = 0;
            return rtl::tryTextToFloat(cell.text, number)
                       ? fb::Value::real(static_cast<double>(number))
                       : text;
        }
        case ColumnKind::Boolean:
            return fb::Value::boolean(cell.text != "0");
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::Timestamp:
            return dateValue(kind, cell.when, text);
        default:
            // Decimals stay exact texts, which a numeric column reads as numbers.
            return text;
    }
}

class OdbcRows : public SourceRows {
public:
    explicit OdbcRows(odbc::StatementRows rows) : m_rows(std::move(rows)) {
        for (const odbc::Column& column : m_rows.columns())
            m_fields.push_back({column.name, column.kind == ColumnKind::Binary});
        NameFieldsApart(m_fields);
    }
    const std::vector<SourceField>& fields() const override { return m_fields; }
    bool next(std::vector<fb::Value>& row) override {
        if (!m_rows.next()) return false;
        row.clear();
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            row.push_back(cellValue(m_rows.columns()[i].kind, m_rows.cell(static_cast<int>(i))));
        return true;
    }

private:
    odbc::StatementRows m_rows;
    std::vector<SourceField> m_fields;
};

// Catalog calls take names as patterns, where "_" matches any character: rows of other tables
// are dropped by their table name (column 3) when `table` is given.
std::vector<std::string> sortedColumn(odbc::StatementRows rows, int column,
                                      const std::string* table = nullptr) {
    std::vector<std::string> names;
    while (rows.next()) {
        if (rows.cell(column).null) continue;
        if (table && rows.cell(2).text != *table) continue;
        names.push_back(rows.cell(column).text);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string SqlServerName(const std::string& name) {
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    return quoted + "]";
}

std::vector<std::string> OdbcSource::tableNames() {
    return sortedColumn(odbc::StatementRows::tables(m_connection), 2);
}

std::vector<std::string> OdbcSource::columnNames(const std::string& table) {
    return sortedColumn(odbc::StatementRows::columns(m_connection, table), 3, &table);
}

std::string OdbcSource::quoteName(const std::string& name) { return SqlServerName(name); }

std::unique_ptr<SourceRows> OdbcSource::select(const std::string& sql) {
    return std::make_unique<OdbcRows>(odbc::StatementRows(m_connection, sql));
}

}  // namespace transfer
