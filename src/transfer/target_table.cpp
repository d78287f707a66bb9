// Target tables: catalog look-ups and the prepared insert.
#include "transfer/target_table.h"

#include <algorithm>

#include "foundation/catalog.h"
#include "foundation/ddl_text.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"
#include "transfer/transfer_lists.h"

namespace transfer {

namespace {

// The columns the engine computes: an insert cannot set them.
std::vector<std::string> computedColumnNames(fb::Connection& connection, const std::string& table) {
    std::vector<std::string> names;
    for (const catalog::Column& column :
         catalog::TableColumns(connection, table, catalog::ColumnOrder::ByPosition))
        if (column.computed) names.push_back(column.name);
    return names;
}

}  // namespace

std::string ResolveTargetTable(const std::vector<std::string>& tables, const std::string& typed) {
    std::string found = FindName(tables, typed);
    if (found.empty()) throw MissingTargetTableError(std::string(rtl::trimBlanks(typed)));
    return found;
}

TargetTable::TargetTable(fb::Connection& connection, std::string table, int dialect)
    : m_connection(connection), m_name(std::move(table)), m_dialect(dialect) {
    readFields();
}

TargetTable::~TargetTable() = default;

// The columns come from an empty select of the table, which gives their types and NOT NULL
// flags as the engine sees them; computed columns only the catalog tells.
void TargetTable::readFields() {
    fb::Query empty(&m_connection,
                    "select * from " + ObjectNameInSql(m_name, m_dialect) + " where 1=0");
    empty.setDialect(m_dialect);
    const fb::ResultSet shape = empty.open();
    const std::vector<std::string> computedNames = computedColumnNames(m_connection, m_name);
    for (const fb::FieldDef& def : shape.fields) {
        TargetField field;
        field.name = def.name;
        field.type = def.type;
        field.required = !def.nullable;
        field.modifiable = std::find(computedNames.begin(), computedNames.end(), def.name) ==
                           computedNames.end();
        m_fields.push_back(std::move(field));
    }
}

int TargetTable::fieldIndex(const std::string& name) const {
    const std::string found = FindName(fieldNames(), name);
    if (found.empty()) return -1;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == found) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> TargetTable::fieldNames() const {
    std::vector<std::string> names;
    for (const TargetField& field : m_fields) names.push_back(field.name);
    return names;
}

void TargetTable::prepareInsert(const std::vector<int>& fieldIndexes) {
    std::string columns, markers;
    for (std::size_t i = 0; i < fieldIndexes.size(); ++i) {
        if (i > 0) columns += ", ", markers += ", ";
        columns += ObjectNameInSql(m_fields.at(static_cast<std::size_t>(fieldIndexes[i])).name,
                                   m_dialect);
        markers += ":P" + std::to_string(i);
    }
    const std::string table = ObjectNameInSql(m_name, m_dialect);
    m_insert = std::make_unique<fb::Query>(
        &m_connection, fieldIndexes.empty()
                           ? "insert into " + table + " default values"
                           : "insert into " + table + " (" + columns + ") values (" + markers + ")");
    m_insert->setDialect(m_dialect);
    m_insert->prepare();
}

void TargetTable::insert(std::vector<fb::Value>& values) {
    fb::Params& params = m_insert->params();
    for (int i = 0; i < params.count(); ++i) {
        if (static_cast<std::size_t>(i) < values.size())
            params[i].setValue(std::move(values[i]));
        else
            params[i].setNull();
    }
    m_insert->execute();
}

}  // namespace transfer
