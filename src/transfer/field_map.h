// The column mapping of one source table, as the mapping dialog shows and stores it.
#pragma once

#include <string>
#include <vector>

#include "transfer/transfer_lists.h"

namespace transfer {

// The target column shown beside each of the table's column rows (`rows`, positions in
// `columns`): a stored choice stays; otherwise the target column of the same name in any case,
// in the target's spelling, which checks an undecided row; a row without one is unchecked.
std::vector<std::string> ShowFieldMap(std::vector<ColumnEntry>& columns,
                                      const std::vector<int>& rows,
                                      const std::vector<std::string>& targetColumns);

// Writes the chosen target columns back into the rows, in order.
void StoreFieldMap(std::vector<ColumnEntry>& columns, const std::vector<int>& rows,
                   const std::vector<std::string>& chosen);

}  // namespace transfer
