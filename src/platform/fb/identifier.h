// The one way names of tables and columns enter generated SQL.
#pragma once

#include <string>

namespace fb {

// In dialect 3 every name is quoted ("" doubled inside). Dialect 1 and 2 have no quoted names,
// so there a name must be a plain identifier (A-Z first, then A-Z, 0-9, _ and $) and is used
// as it stands; any other name throws fb::Error.
std::string quoteIdentifier(const std::string& name, int dialect);

bool isPlainIdentifier(const std::string& name);

}  // namespace fb
