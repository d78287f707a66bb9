// The target side of a transfer: the target database's tables and columns, and the insert
// that applies one row, prepared once per table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fb/value.h"
#include "platform/user_error.h"
#include "transfer/value_convert.h"

namespace fb {
class Connection;
class Query;
}  // namespace fb

namespace transfer {

// A target table that is not in the target database.
class MissingTargetTableError : public UserError {
public:
    explicit MissingTargetTableError(const std::string& name)
        : UserError("系统错误,目标表名不存在:" + name) {}
};

// The catalog spelling of a typed table name (exact, then in any case); throws
// MissingTargetTableError.
std::string ResolveTargetTable(const std::vector<std::string>& tables, const std::string& typed);

class TargetTable {
public:
    // Reads the columns of a table named as the catalog spells it; statements are prepared in
    // `dialect`, the one the database was created in, so quoted names work. Throws fb::Error.
    TargetTable(fb::Connection& connection, std::string table, int dialect);
    ~TargetTable();
    TargetTable(const TargetTable&) = delete;
    TargetTable& operator=(const TargetTable&) = delete;

    const std::string& name() const { return m_name; }
    const std::vector<TargetField>& fields() const { return m_fields; }
    // The column of that name, exact first, then in any case; -1 when absent.
    int fieldIndex(const std::string& name) const;
    std::vector<std::string> fieldNames() const;

    // The insert of these columns, in this order, prepared now; each row binds its values.
    void prepareInsert(const std::vector<int>& fieldIndexes);
    // Applies one row on its own (committed when it succeeds). The values move into the
    // statement, so `values` is left unspecified. Throws fb::Error.
    void insert(std::vector<fb::Value>& values);

private:
    void readFields();

    fb::Connection& m_connection;
    std::string m_name;
    int m_dialect;
    std::vector<TargetField> m_fields;
    std::unique_ptr<fb::Query> m_insert;
};

}  // namespace transfer
