// A Firebird source: catalog look-ups and selects read row by row.
#include "transfer/firebird_source.h"

#include "foundation/ddl_text.h"
#include "platform/fb/connection.h"
#include "platform/fb/row_cursor.h"
#include "transfer/firebird_catalog.h"

namespace transfer {

namespace {

class FirebirdRows : public SourceRows {
public:
    FirebirdRows(fb::Connection& connection, const std::string& sql, int dialect)
        : m_cursor(connection, sql, dialect) {
        for (const fb::FieldDef& def : m_cursor.fields())
            m_fields.push_back({def.name,
                                def.type == fb::DataType::Blob || def.type == fb::DataType::Memo,
                                def.type == fb::DataType::FixedChar});
        NameFieldsApart(m_fields);
    }
    const std::vector<SourceField>& fields() const override { return m_fields; }
    bool next(std::vector<fb::Value>& row) override { return m_cursor.next(row); }

private:
    fb::RowCursor m_cursor;
    std::vector<SourceField> m_fields;
};

}  // namespace

FirebirdSource::FirebirdSource(fb::Connection& connection)
    : m_connection(connection), m_dialect(connection.databaseDialect()) {}

std::vector<std::string> FirebirdSource::tableNames() { return UserTableNames(m_connection); }

std::vector<std::string> FirebirdSource::columnNames(const std::string& table) {
    return TableColumnNames(m_connection, table);
}

std::string FirebirdSource::quoteName(const std::string& name) {
    return ObjectNameInSql(name, m_dialect);
}

std::unique_ptr<SourceRows> FirebirdSource::select(const std::string& sql) {
    return std::make_unique<FirebirdRows>(m_connection, sql, m_dialect);
}

}  // namespace transfer
