// Catalog look-ups of a Firebird database that the transfer lists and plans are built from.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/catalog.h"

namespace fb {
class Connection;
}

namespace transfer {

using catalog::TableColumnNames;
using catalog::UserTableNames;

// A foreign key: `first` (the child) references `second` (the parent).
using Reference = std::pair<std::string, std::string>;
// Every foreign key of the database.
std::vector<Reference> TableReferences(fb::Connection& connection);

}  // namespace transfer
