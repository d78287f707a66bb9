// Reading an Office Open XML workbook (.xlsx): the zip package's workbook, shared strings,
// styles and worksheet parts.
#pragma once

#include <string>

#include "platform/office/workbook.h"

namespace office {

// Throws WorkbookError.
Workbook ReadXlsxWorkbook(const std::string& path);

}  // namespace office
