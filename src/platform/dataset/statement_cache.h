// The statements an apply prepared, kept with the dataset so that its next apply runs the same
// statement texts on the same connection without preparing them again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"

namespace dataset {

// What an apply's statement texts are built from.
struct ApplyTarget {
    struct Column {
        int field = 0;
        std::string sqlName;
        FieldFlags flags;
        bool operator==(const Column&) const = default;
    };
    std::string table;
    std::vector<Column> columns;
    UpdateMode mode = UpdateMode::WhereAll;
    int dialect = 0;
    bool operator==(const ApplyTarget&) const = default;
};

// Statements by their text, all on one connection.
class StatementCache {
public:
    explicit StatementCache(ApplyTarget target) : m_target(std::move(target)) {}

    // Another connection, or another target whose statements would only linger prepared and
    // hold their table, needs a fresh cache.
    bool serves(const fb::Connection& connection, const ApplyTarget& target) const;
    fb::Query& get(fb::Connection& connection, const std::string& sql);

private:
    ApplyTarget m_target;
    std::map<std::string, std::unique_ptr<fb::Query>> m_queries;
};

}  // namespace dataset
