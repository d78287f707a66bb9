// Ordering the chosen tables by their foreign keys: a topological sort that keeps list order.
#include "transfer/table_order.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/rtl/text_trim.h"
#include "transfer/target_table.h"

namespace transfer {

namespace {

std::vector<PlannedTable> chosenTables(const std::vector<TableEntry>& list,
                                       const std::vector<std::string>& targetTables) {
    std::vector<PlannedTable> chosen;
    for (const TableEntry& entry : list) {
        if (!entry.sel || rtl::trimBlanks(entry.to_name).empty()) continue;
        const std::string target = ResolveTargetTable(targetTables, entry.to_name);
        const bool taken = std::any_of(chosen.begin(), chosen.end(),
                                       [&](const PlannedTable& t) { return t.target == target; });
        if (taken) continue;
        const std::string source(rtl::cutPadding(entry.from_name));
        if (source.empty()) throw MissingSourceTableError(target);
        chosen.push_back({source, target, entry.is_delete});
    }
    return chosen;
}

// For each chosen table, the other chosen tables it references.
std::vector<std::set<int>> parentsAmong(const std::vector<PlannedTable>& chosen,
                                        const std::vector<Reference>& references,
                                        std::vector<std::string>& notes) {
    std::map<std::string, int> position;
    for (std::size_t i = 0; i < chosen.size(); ++i) position[chosen[i].target] = static_cast<int>(i);
    std::vector<std::set<int>> parents(chosen.size());
    std::set<int> selfNoted;
    for (const auto& [child, parent] : references) {
        auto c = position.find(child), p = position.find(parent);
        if (c == position.end() || p == position.end()) continue;
        if (c->second == p->second) {
            if (selfNoted.insert(c->second).second)
                notes.push_back("--表 " + child + " 引用自身,表内各行按来源顺序接转");
            continue;
        }
        parents[static_cast<std::size_t>(c->second)].insert(p->second);
    }
    return parents;
}

// The unplaced tables each table reaches through its unplaced parents, itself included only
// when it lies on a cycle.
std::vector<std::vector<bool>> reachableUnplaced(const std::vector<std::set<int>>& parents,
                                                 const std::vector<bool>& placed) {
    const std::size_t n = parents.size();
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start]) continue;
        std::vector<int> pending(parents[start].begin(), parents[start].end());
        while (!pending.empty()) {
            const auto t = static_cast<std::size_t>(pending.back());
            pending.pop_back();
            if (placed[t] || reach[start][t]) continue;
            reach[start][t] = true;
            pending.insert(pending.end(), parents[t].begin(), parents[t].end());
        }
    }
    return reach;
}

// When no table is free, the tables left form cycles, and some cycle waits on nothing outside
// itself: its tables are the ones that reach only tables reaching them back. The first such
// table in list order breaks it; every table in a chain that hangs below a cycle still waits,
// as breaking the cycle with it would copy it before a parent it needs.
std::vector<int> cycleToBreak(const std::vector<std::set<int>>& parents,
                              const std::vector<bool>& placed) {
    const std::vector<std::vector<bool>> reach = reachableUnplaced(parents, placed);
    const std::size_t n = parents.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (placed[i] || !reach[i][i]) continue;
        std::vector<int> cycle;
        bool closed = true;
        for (std::size_t j = 0; j < n && closed; ++j) {
            if (!reach[i][j]) continue;
            closed = reach[j][i];
            cycle.push_back(static_cast<int>(j));
        }
        if (closed) return cycle;
    }
    return {};
}

// Repeatedly takes the first table in list order whose parents are placed; when none is free,
// a cycle is broken by the first of its tables, and each cycle is noted once.
std::vector<int> sortByParents(const std::vector<PlannedTable>& chosen,
                               const std::vector<std::set<int>>& parents,
                               std::vector<std::string>& notes) {
    std::vector<int> order;
    std::vector<bool> placed(chosen.size(), false);
    std::vector<bool> noted(chosen.size(), false);
    while (order.size() < chosen.size()) {
        int next = -1;
        for (std::size_t i = 0; i < chosen.size() && next < 0; ++i) {
            if (placed[i]) continue;
            const bool free = std::all_of(parents[i].begin(), parents[i].end(),
                                          [&](int p) { return placed[static_cast<std::size_t>(p)]; });
            if (free) next = static_cast<int>(i);
        }
        if (next < 0) {
            const std::vector<int> cycle = cycleToBreak(parents, placed);
            next = cycle.front();
            if (!noted[static_cast<std::size_t>(next)]) {
                std::string names;
                for (int i : cycle) {
                    names +=
                        (names.empty() ? "" : ", ") + chosen[static_cast<std::size_t>(i)].target;
                    noted[static_cast<std::size_t>(i)] = true;
                }
                notes.push_back("--表 " + names + " 之间循环引用,按列表顺序接转");
            }
        }
        placed[static_cast<std::size_t>(next)] = true;
        order.push_back(next);
    }
    return order;
}

}  // namespace

std::vector<int> TransferPlan::deleteOrder() const {
    std::vector<int> order;
    for (int i = static_cast<int>(tables.size()) - 1; i >= 0; --i)
        if (tables[static_cast<std::size_t>(i)].empty) order.push_back(i);
    return order;
}

std::vector<std::string> TransferPlan::tablesToEmpty() const {
    std::vector<std::string> names;
    for (int i : deleteOrder()) names.push_back(tables[static_cast<std::size_t>(i)].target);
    return names;
}

TransferPlan OrderTablesByReferences(const std::vector<TableEntry>& list,
                                     const std::vector<std::string>& targetTables,
                                     const std::vector<Reference>& references) {
    TransferPlan plan;
    const std::vector<PlannedTable> chosen = chosenTables(list, targetTables);
    const std::vector<std::set<int>> parents = parentsAmong(chosen, references, plan.notes);
    for (int i : sortByParents(chosen, parents, plan.notes))
        plan.tables.push_back(chosen[static_cast<std::size_t>(i)]);
    return plan;
}

TransferPlan PlanTableTransfer(fb::Connection& target, const std::vector<TableEntry>& list) {
    return OrderTablesByReferences(list, UserTableNames(target), TableReferences(target));
}

}  // namespace transfer
