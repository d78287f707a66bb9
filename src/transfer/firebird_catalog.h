// Catalog look-ups of a Firebird database that the transfer lists and plans are built from.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fb {
class Connection;
}

namespace transfer {

// The user tables in name order, as the catalog spells them (padding cut).
std::vector<std::string> UserTableNames(fb::Connection& connection);
// A table's columns in name order.
std::vector<std::string> TableColumnNames(fb::Connection& connection, const std::string& table);

// A foreign key: `first` (the child) references `second` (the parent).
using Reference = std::pair<std::string, std::string>;
// Every foreign key of the database.
std::vector<Reference> TableReferences(fb::Connection& connection);

}  // namespace transfer
