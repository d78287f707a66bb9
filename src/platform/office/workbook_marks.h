// Saving a read workbook with its written-back marks into a new .xlsx file.
#pragma once

#include <string>

#include "platform/office/workbook.h"

namespace office {

// Every sheet's values with their number formats, the marks included; formulas, merged cells,
// column widths and fonts of the source are not carried over; the file is written beside `path`
// and renamed onto it. Throws WorkbookError when `path` names the source file or cannot be
// written.
void SaveWorkbookCopy(const Workbook& book, const std::string& path);

}  // namespace office
