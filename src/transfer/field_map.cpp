// Proposing and storing the target columns of one source table.
#include "transfer/field_map.h"

#include "platform/rtl/text_trim.h"

namespace transfer {

std::vector<std::string> ShowFieldMap(std::vector<ColumnEntry>& columns,
                                      const std::vector<int>& rows,
                                      const std::vector<std::string>& targetColumns) {
    std::vector<std::string> shown;
    for (int row : rows) {
        ColumnEntry& entry = columns.at(static_cast<std::size_t>(row));
        // A stored column keeps a blank that begins it, as the catalog spells the name.
        if (!rtl::trimBlanks(entry.field_name).empty()) {
            shown.push_back(std::string(rtl::cutPadding(entry.field_name)));
            continue;
        }
        const std::string found = FindName(targetColumns, entry.from_name);
        if (found.empty()) {
            entry.sel = Choice::No;
        } else if (entry.sel == Choice::Unset) {
            entry.sel = Choice::Yes;
        }
        shown.push_back(found);
    }
    return shown;
}

void StoreFieldMap(std::vector<ColumnEntry>& columns, const std::vector<int>& rows,
                   const std::vector<std::string>& chosen) {
    for (std::size_t i = 0; i < rows.size() && i < chosen.size(); ++i)
        columns.at(static_cast<std::size_t>(rows[i])).field_name = chosen[i];
}

}  // namespace transfer
