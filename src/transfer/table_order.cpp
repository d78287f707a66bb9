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
        const std::string source(rtl::trimSpaces(entry.from_name));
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

// Repeatedly takes the first table in list order whose parents are placed; when none is free,
// the tables left reference each other in a cycle: the first of them goes next and the cycle
// is noted once.
std::vector<int> sortByParents(const std::vector<PlannedTable>& chosen,
                               const std::vector<std::set<int>>& parents,
                               std::vector<std::string>& notes) {
    std::vector<int> order;
    std::vector<bool> placed(chosen.size(), false);
    bool cycleNoted = false;
    while (order.size() < chosen.size()) {
        int next = -1;
        for (std::size_t i = 0; i < chosen.size() && next < 0; ++i) {
            if (placed[i]) continue;
            const bool free = std::all_of(parents[i].begin(), parents[i].end(),
                                          [&](int p) { return placed[static_cast<std::size_t>(p)]; });
            if (free) next = static_cast<int>(i);
        }
        if (next < 0) {
            next = static_cast<int>(std::find(placed.begin(), placed.end(), false) - placed.begin());
            if (!cycleNoted) {
                std::string names;
                for (std::size_t i = 0; i < chosen.size(); ++i)
                    if (!placed[i]) names += (names.empty() ? "" : ", ") + chosen[i].target;
                notes.push_back("--表 " + names + " 之间循环引用,按列表顺序接转");
                cycleNoted = true;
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
