// Catalog look-ups of the transfer.
#include "transfer/firebird_catalog.h"

#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"

namespace transfer {

namespace {

const char kReferencesSql[] =
    "select b.rdb$relation_name, c.rdb$relation_name from rdb$ref_constraints a "
    "join rdb$relation_constraints b on b.rdb$constraint_name = a.rdb$constraint_name "
    "join rdb$relation_constraints c on c.rdb$constraint_name = a.rdb$const_name_uq";

std::string cell(const fb::Row& row, int column) {
    return std::string(rtl::cutPadding(row.at(static_cast<std::size_t>(column)).toText()));
}

}  // namespace

std::vector<Reference> TableReferences(fb::Connection& connection) {
    fb::Query query(&connection, kReferencesSql);
    std::vector<Reference> references;
    for (const fb::Row& row : query.open().rows) references.emplace_back(cell(row, 0), cell(row, 1));
    return references;
}

}  // namespace transfer
