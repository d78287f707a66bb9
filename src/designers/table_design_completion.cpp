// Completion entries of the table designer.
#include "designers/table_design_completion.h"

#include "designers/table_design.h"
#include "foundation/database_rec.h"
#include "platform/rtl/ascii_case.h"
#include "workbench/sqledit/completion_lists.h"

namespace {

// BuildCompletionList walks the rows it is given; the grid's current row stays where it was.
std::string itemsOfGridRows(TableDesign& design, Tdatabase_rec* database, const std::string& name,
                            bool columns) {
    dataset::DataSet& rows = design.dbc_field;
    // BuildCompletionList is handed the grid's rows and walks them, so the current record number
    // is kept here to be put back afterwards.
    const int current = rows.recNo();
    std::string items = BuildCompletionList(database, name, false, &rows, columns);
    // The row is restored only when it still lies within 1..recordCount; a 0 (no current row) is
    // left as it is.
    if (current > 0 && current <= rows.recordCount()) rows.setRecNo(current);
    return items;
}

}  // namespace

std::string ResolveCompletionTable(TableDesign& design, Tdatabase_rec* database, std::string name,
                                   bool columns) {
    // NEW and OLD stand for the designed table only when columns are asked for, compared without
    // regard to ASCII case.
    if (columns && (rtl::sameAsciiNoCase(name, "new") || rtl::sameAsciiNoCase(name, "old")))
        name = design.table_name;
    // A table not yet named has no entry of its own in the cache.
    if (name.empty()) return {};
    // The designed table's list comes from its grid, columns not yet created included; an empty
    // grid falls back to the cache or catalog.
    if (rtl::sameAsciiNoCase(name, design.table_name) && design.dbc_field.recordCount() > 0)
        return itemsOfGridRows(design, database, name, columns);
    return BuildCompletionList(database, name, false, nullptr, columns);
}

void RefreshCompletionCache(TableDesign& design, Tdatabase_rec* database, bool drop) {
    // In script mode own_entries keeps whatever it held.
    if (design.script_only) return;
    if (!database || design.table_name.empty()) {
        design.own_entries.clear();
        return;
    }
    if (design.design_kind != DesignKind::Table) {
        design.own_entries = BuildCompletionList(database, design.table_name, false, nullptr, true);
        return;
    }
    // indexOfName gives a negative entry when the table has none cached, and then nothing is
    // removed.
    if (drop) {
        const int entry =
            database->completion_cache.indexOfName(CompletionCacheKey(design.table_name));
        if (entry >= 0) database->completion_cache.remove(entry);
    }
    design.own_entries = itemsOfGridRows(design, database, design.table_name, true);
}
