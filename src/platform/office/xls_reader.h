// Reading a BIFF8 workbook (.xls) with our own walk over its records.
#pragma once

#include <string>

#include "platform/office/workbook.h"

namespace office {

// Every sheet with its cells: numbers, texts, truth values, error codes and the cached results
// of formulas, each with its number format; the active sheet as the file saved it. Throws
// WorkbookError: a file that is no BIFF8 workbook, or whose records do not hold what they
// declare, is "文件不是有效的Excel工作簿".
Workbook ReadXlsWorkbook(const std::string& path);

}  // namespace office
