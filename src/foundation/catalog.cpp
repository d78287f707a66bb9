// Catalog look-ups shared by the designers, the transfer, the object scripts and the data page.
#include "foundation/catalog.h"

#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"

namespace catalog {

namespace {

// Relation type 0 is an ordinary table; views are the relations with a view BLR.
constexpr const char* kPersistentTablesSql =
    "select rdb$relation_name from rdb$relations "
    "where rdb$relation_type = 0 and coalesce(rdb$system_flag, 0) = 0 "
    "order by rdb$relation_name";
constexpr const char* kTablesButViewsSql =
    "select rdb$relation_name from rdb$relations "
    "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
    "order by rdb$relation_name";

constexpr const char* kColumnsSql =
    "select a.rdb$field_name, iif(b.rdb$computed_blr is null, 0, 1), "
    "iif(b.rdb$computed_source is null, 0, 1) "
    "from rdb$relation_fields a left join rdb$fields b on a.rdb$field_source = b.rdb$field_name "
    "where coalesce(a.rdb$system_flag, 0) = 0 and a.rdb$relation_name = :name ";

std::string nameAt(const fb::Row& row) {
    return std::string(rtl::cutPadding(row.front().toText()));
}

bool flagAt(const fb::Row& row, std::size_t column) { return row.at(column).integerDigits() != 0; }

}  // namespace

fb::ResultSet ReadByName(fb::Connection& connection, const char* sql, const std::string& name) {
    fb::Query query(&connection, sql);
    query.params().byName("name").setValue(fb::Value::text(name));
    return query.open();
}

std::vector<std::string> UserTableNames(fb::Connection& connection, TableKinds kinds) {
    fb::Query query(&connection,
                    kinds == TableKinds::Persistent ? kPersistentTablesSql : kTablesButViewsSql);
    std::vector<std::string> names;
    for (const fb::Row& row : query.open().rows) names.push_back(nameAt(row));
    return names;
}

std::vector<Column> TableColumns(fb::Connection& connection, const std::string& table,
                                 ColumnOrder order) {
    const std::string sql =
        std::string(kColumnsSql) + (order == ColumnOrder::ByName ? "order by a.rdb$field_name"
                                                                 : "order by a.rdb$field_position");
    std::vector<Column> columns;
    for (const fb::Row& row : ReadByName(connection, sql.c_str(), table).rows)
        columns.push_back({nameAt(row), flagAt(row, 1), flagAt(row, 2)});
    return columns;
}

std::vector<std::string> TableColumnNames(fb::Connection& connection, const std::string& table) {
    std::vector<std::string> names;
    for (const Column& column : TableColumns(connection, table, ColumnOrder::ByName))
        names.push_back(column.name);
    return names;
}

}  // namespace catalog
