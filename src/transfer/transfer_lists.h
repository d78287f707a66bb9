// The lists a transfer is set up with: the source tables with their targets, and the columns.
#pragma once

#include <string>
#include <vector>

namespace transfer {

// A column's check mark: a column the mapping dialog has not yet shown has neither.
enum class Choice : char { Unset = 0, Yes = 'Y', No = 'N' };

// One source table of the table mode and the target table chosen for it.
struct TableEntry {
    bool sel = false;        // copy this table
    std::string from_name;   // as the source lists it
    bool is_delete = false;  // empty the target first
    std::string to_name;     // as chosen or typed; "" when none
    bool operator==(const TableEntry&) const = default;
};

// Table mode: a column of a source table whose mapping was opened (table_name is the source
// table as listed). Query and sheet modes: a column of the query or of the sheet's header row,
// in source order, with the target column chosen for it in to_name.
struct ColumnEntry {
    Choice sel = Choice::Unset;
    std::string table_name;
    std::string from_name;
    std::string field_name;  // the target column; "" means the column of the same name
    std::string to_name;
    bool operator==(const ColumnEntry&) const = default;
};

// The lists of the wizard's second step.
struct TransferLists {
    std::vector<TableEntry> tables;    // table mode
    std::vector<ColumnEntry> columns;  // mappings (table mode), source columns (other modes)
};

enum class SelectionCommand : char { SelectAll = 'Y', SelectNone = 'N', Invert = 'X' };

// "全选", "取消" and "返选" on the rows the grid shows: the selected rows when two or more are
// selected, else every row. "取消" also clears a table's delete mark.
void SetSelection(std::vector<TableEntry>& tables, SelectionCommand command,
                  const std::vector<int>& selectedRows);
void SetSelection(std::vector<ColumnEntry>& columns, SelectionCommand command,
                  const std::vector<int>& selectedRows);
// "删除": exactly the chosen tables are marked to be emptied.
void MarkChosenForDelete(std::vector<TableEntry>& tables);

// The spelling `name` has among `items` (exact first, a blank that begins it kept, then
// without the blanks around it, then without regard to ASCII case);
// "" when it is none of them.
std::string FindName(const std::vector<std::string>& items, const std::string& name);

// The target column of a column row: the one chosen or typed for it, else the row's own name,
// without trailing blanks. A blank that begins it stays, as the catalog keeps one; FindName
// still finds a typed name by its trimmed form.
std::string TargetColumnOf(const std::string& chosen, const std::string& own);

// The positions of the column rows listed for that source table (compared exactly).
std::vector<int> ColumnsOfTable(const std::vector<ColumnEntry>& columns, const std::string& table);
// Lists a source table's columns for its mapping, undecided and without a target column.
void AppendSourceFields(std::vector<ColumnEntry>& columns, const std::string& table,
                        const std::vector<std::string>& names);
// Query and sheet modes: one checked row per source column, with the target column of the same
// name (in any case) proposed. A blank that begins a name is part of it.
std::vector<ColumnEntry> ListSourceColumns(const std::vector<std::string>& names,
                                           const std::vector<std::string>& targetColumns);
// Table mode: one unchecked row per source table, with the target table of the same name
// proposed.
std::vector<TableEntry> ListSourceTables(const std::vector<std::string>& names,
                                         const std::vector<std::string>& targetTables);

}  // namespace transfer
