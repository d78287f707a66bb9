// Reading a BIFF workbook (.xls) through freexl.
#pragma once

#include <string>

#include "platform/office/workbook.h"

namespace office {

// Values come from freexl; number formats, truth values and error codes, which freexl does
// not report, from the BIFF8 records themselves. Throws WorkbookError.
Workbook ReadXlsWorkbook(const std::string& path);

}  // namespace office
