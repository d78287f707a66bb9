// Editing the transfer lists: selection commands, proposals and look-ups.
#include "transfer/transfer_lists.h"

#include <algorithm>

#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"

namespace transfer {

namespace {

// The grid's selection when it holds two or more rows, from the last to the first as the grid
// reports them; otherwise every row in order.
std::vector<int> rowsToChange(int rowCount, const std::vector<int>& selectedRows) {
    std::vector<int> rows;
    if (selectedRows.size() >= 2) {
        rows.assign(selectedRows.rbegin(), selectedRows.rend());
        std::erase_if(rows, [&](int row) { return row < 0 || row >= rowCount; });
        return rows;
    }
    for (int row = 0; row < rowCount; ++row) rows.push_back(row);
    return rows;
}

}  // namespace

void SetSelection(std::vector<TableEntry>& tables, SelectionCommand command,
                  const std::vector<int>& selectedRows) {
    for (int row : rowsToChange(static_cast<int>(tables.size()), selectedRows)) {
        TableEntry& entry = tables[static_cast<std::size_t>(row)];
        switch (command) {
            case SelectionCommand::SelectAll:
                entry.sel = true;
                break;
            case SelectionCommand::SelectNone:
                entry.sel = false;
                entry.is_delete = false;
                break;
            case SelectionCommand::Invert:
                entry.sel = !entry.sel;
                break;
        }
    }
}

void SetSelection(std::vector<ColumnEntry>& columns, SelectionCommand command,
                  const std::vector<int>& selectedRows) {
    for (int row : rowsToChange(static_cast<int>(columns.size()), selectedRows)) {
        ColumnEntry& entry = columns[static_cast<std::size_t>(row)];
        switch (command) {
            case SelectionCommand::SelectAll:
                entry.sel = Choice::Yes;
                break;
            case SelectionCommand::SelectNone:
                entry.sel = Choice::No;
                break;
            case SelectionCommand::Invert:
                entry.sel = entry.sel == Choice::Yes ? Choice::No : Choice::Yes;
                break;
        }
    }
}

void MarkChosenForDelete(std::vector<TableEntry>& tables) {
    for (TableEntry& entry : tables) entry.is_delete = entry.sel;
}

std::string FindName(const std::vector<std::string>& items, const std::string& name) {
    // A catalog name as it stands first: a blank that begins it is part of it.
    const std::string exact(rtl::cutPadding(name));
    if (std::find(items.begin(), items.end(), exact) != items.end()) return exact;
    const std::string wanted(rtl::trimBlanks(name));
    if (wanted.empty()) return {};
    if (std::find(items.begin(), items.end(), wanted) != items.end()) return wanted;
    for (const std::string& item : items)
        if (rtl::sameAsciiNoCase(item, wanted)) return item;
    return {};
}

std::string TargetColumnOf(const std::string& chosen, const std::string& own) {
    return std::string(rtl::cutPadding(rtl::trimBlanks(chosen).empty() ? own : chosen));
}

std::vector<int> ColumnsOfTable(const std::vector<ColumnEntry>& columns, const std::string& table) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].table_name == table) rows.push_back(static_cast<int>(i));
    return rows;
}

void AppendSourceFields(std::vector<ColumnEntry>& columns, const std::string& table,
                        const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        ColumnEntry entry;
        entry.table_name = table;
        entry.from_name = name;
        columns.push_back(std::move(entry));
    }
}

std::vector<ColumnEntry> ListSourceColumns(const std::vector<std::string>& names,
                                           const std::vector<std::string>& targetColumns) {
    std::vector<ColumnEntry> columns;
    for (const std::string& name : names) {
        ColumnEntry entry;
        entry.sel = Choice::Yes;
        entry.from_name = std::string(rtl::cutPadding(name));
        entry.to_name = FindName(targetColumns, entry.from_name);
        columns.push_back(std::move(entry));
    }
    return columns;
}

std::vector<TableEntry> ListSourceTables(const std::vector<std::string>& names,
                                         const std::vector<std::string>& targetTables) {
    std::vector<TableEntry> tables;
    for (const std::string& name : names) {
        TableEntry entry;
        entry.from_name = std::string(rtl::cutPadding(name));
        entry.to_name = FindName(targetTables, entry.from_name);
        tables.push_back(std::move(entry));
    }
    return tables;
}

}  // namespace transfer
