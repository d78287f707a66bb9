// Reading a Firebird database's own catalog: the user tables, a table's columns, and the rows
// of a catalog query keyed by an object's name. Every name is bound as a parameter; names
// come back as the catalog spells them, its padding cut. The statements are prepared in the
// connection's dialect, like every other statement on it.
#pragma once

#include <string>
#include <vector>

#include "platform/fb/result_set.h"

namespace fb {
class Connection;
}

namespace catalog {

// The rows of a catalog query whose one parameter, `:name`, is the object's catalog name.
fb::ResultSet ReadByName(fb::Connection& connection, const char* sql, const std::string& name);

enum class TableKinds {
    Persistent,   // ordinary tables only
    AllButViews,  // also external and global temporary tables
};
// The user tables in name order.
std::vector<std::string> UserTableNames(fb::Connection& connection,
                                        TableKinds kinds = TableKinds::Persistent);

struct Column {
    std::string name;
    // The engine computes the value: a COMPUTED BY column, or a view's expression column.
    bool computed = false;
    // Declared COMPUTED BY, so the catalog keeps its source; a view's expression has none.
    bool computedBy = false;
};
enum class ColumnOrder { ByName, ByPosition };
// The user columns of a table or view; none for an unknown name.
std::vector<Column> TableColumns(fb::Connection& connection, const std::string& table,
                                 ColumnOrder order);
// The names of TableColumns in name order.
std::vector<std::string> TableColumnNames(fb::Connection& connection, const std::string& table);

}  // namespace catalog
