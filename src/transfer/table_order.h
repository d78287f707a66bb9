// The table mode's plan: which source table goes into which target table, in an order that
// copies referenced tables before the tables that reference them, and what is emptied first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/user_error.h"
#include "transfer/firebird_catalog.h"
#include "transfer/transfer_lists.h"

namespace fb {
class Connection;
}

namespace transfer {

struct PlannedTable {
    std::string source;  // as the source lists it
    std::string target;  // as the target's catalog spells it
    bool empty = false;  // emptied before anything is copied
    bool operator==(const PlannedTable&) const = default;
};

struct TransferPlan {
    std::vector<PlannedTable> tables;  // in copying order
    // Log lines on references the order cannot follow (a table referencing itself, a cycle).
    std::vector<std::string> notes;

    // Positions in `tables` of the tables to empty, children before their parents.
    std::vector<int> deleteOrder() const;
    std::vector<std::string> tablesToEmpty() const;  // in deleting order
};

// A chosen row without a source name.
class MissingSourceTableError : public UserError {
public:
    explicit MissingSourceTableError(const std::string& target)
        : UserError("系统错误,来源表名为空:" + target) {}
};

// The chosen rows (checked, with a target) in an order where every referenced chosen table
// comes before the tables referencing it, list order kept otherwise; a target named by several
// rows takes the first. References to tables not chosen do not matter. Throws
// MissingTargetTableError for a target the database lacks, MissingSourceTableError.
TransferPlan OrderTablesByReferences(const std::vector<TableEntry>& list,
                                     const std::vector<std::string>& targetTables,
                                     const std::vector<Reference>& references);

// The plan against the target database's catalog.
TransferPlan PlanTableTransfer(fb::Connection& target, const std::vector<TableEntry>& list);

}  // namespace transfer
