// The connected databases by name, for database-qualified names.
#include "interpreter/connection_list.h"

#include <algorithm>

#include "platform/rtl/ascii_case.h"

// The list shared by the run and the compile. It holds connection pointers without owning them:
// remove erases only the name pair.
ConnectionNameList ConnectionList;

void ConnectionNameList::add(const std::string& name, fb::Connection* connection) {
    // Names are kept lower-cased by ASCII rules, so "Sales" and "SALES" share one entry; replacing
    // before appending keeps each key at most once.
    const std::string key = rtl::lowerAscii(name);
    for (auto& [listed, listedConnection] : m_entries) {
        if (listed == key) {  // a database connected again replaces its old connection
            listedConnection = connection;
            return;
        }
    }
    m_entries.emplace_back(key, connection);
}

void ConnectionNameList::remove(const std::string& name) {
    const std::string key = rtl::lowerAscii(name);
    std::erase_if(m_entries, [&](const auto& item) { return item.first == key; });
}

// A linear scan for the lower-cased key; null when no name matches, which resolveCall turns into
// an error.
fb::Connection* ConnectionNameList::find(const std::string& name) const {
    const std::string key = rtl::lowerAscii(name);
    for (const auto& [listed, connection] : m_entries)
        if (listed == key) return connection;
    return nullptr;
}
