// Catalog look-ups of the transfer.
#include "transfer/firebird_catalog.h"

#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"

namespace transfer {

namespace {

const char kTablesSql[] =
    "select rdb$relation_name from rdb$relations "
    "where rdb$relation_type = 0 and coalesce(rdb$system_flag, 0) = 0 "
    "order by rdb$relation_name";

const char kColumnsSql[] =
    "select a.rdb$field_name from rdb$relation_fields a "
    "where coalesce(a.rdb$system_flag, 0) = 0 and a.rdb$relation_name = :table_name "
    "order by a.rdb$field_name";

const char kReferencesSql[] =
    "select b.rdb$relation_name, c.rdb$relation_name from rdb$ref_constraints a "
    "join rdb$relation_constraints b on b.rdb$constraint_name = a.rdb$constraint_name "
    "join rdb$relation_constraints c on c.rdb$constraint_name = a.rdb$const_name_uq";

std::string cell(const fb::Row& row, int column) {
    return std::string(rtl::trimSpaces(row.at(static_cast<std::size_t>(column)).toText()));
}

}  // namespace

std::vector<std::string> UserTableNames(fb::Connection& connection) {
    fb::Query query(&connection, kTablesSql);
    std::vector<std::string> names;
    for (const fb::Row& row : query.open().rows) names.push_back(cell(row, 0));
    return names;
}

std::vector<std::string> TableColumnNames(fb::Connection& connection, const std::string& table) {
    fb::Query query(&connection, kColumnsSql);
    query.params().byName("table_name").setValue(fb::Value::text(table));
    std::vector<std::string> names;
    for (const fb::Row& row : query.open().rows) names.push_back(cell(row, 0));
    return names;
}

std::vector<Reference> TableReferences(fb::Connection& connection) {
    fb::Query query(&connection, kReferencesSql);
    std::vector<Reference> references;
    for (const fb::Row& row : query.open().rows) references.emplace_back(cell(row, 0), cell(row, 1));
    return references;
}

}  // namespace transfer
