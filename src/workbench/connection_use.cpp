// The marks of connections in use by a run.
#include "workbench/connection_use.h"

#include <algorithm>
#include <vector>

#include "interpreter/run_state.h"

namespace {

// One entry per live guard: few runs are ever nested.
std::vector<const fb::Connection*>& marks() {
    static std::vector<const fb::Connection*> list;
    return list;
}

}  // namespace

bool ConnectionInUse(const fb::Connection* connection) {
    return connection && std::find(marks().begin(), marks().end(), connection) != marks().end();
}

bool AnyConnectionInUse() { return !marks().empty(); }

bool AnyRunInProgress() { return AnyConnectionInUse() || RunInProgress(); }

ConnectionUse::ConnectionUse(const fb::Connection* connection) : m_connection(connection) {
    marks().push_back(connection);
}

ConnectionUse::~ConnectionUse() {
    auto it = std::find(marks().begin(), marks().end(), m_connection);
    if (it != marks().end()) marks().erase(it);
}
