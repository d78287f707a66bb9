// The connected databases by name: the compile resolves database-qualified table names with it,
// the run its database-qualified calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fb {
class Connection;
}

// Connected databases by lower-case name, for database-qualified names.
class ConnectionNameList {
public:
    void add(const std::string& name, fb::Connection* connection);
    void remove(const std::string& name);
    fb::Connection* find(const std::string& name) const;  // case-insensitive
    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<std::string, fb::Connection*>> m_entries;
};
extern ConnectionNameList ConnectionList;
