// The statements an apply keeps prepared for the next one.
#include "platform/dataset/statement_cache.h"

namespace dataset {

// The queries are asked rather than a remembered address: a destroyed connection's queries name
// none, even when a new connection took its place in memory.
bool StatementCache::serves(const fb::Connection& connection, const ApplyTarget& target) const {
    if (!(target == m_target)) return false;
    for (const auto& [sql, query] : m_queries)
        if (query->connection() != &connection) return false;
    return true;
}

fb::Query& StatementCache::get(fb::Connection& connection, const std::string& sql) {
    auto& query = m_queries[sql];
    if (!query) {
        query = std::make_unique<fb::Query>(&connection, sql);
        query->setDialect(m_target.dialect);
    }
    return *query;
}

}  // namespace dataset
