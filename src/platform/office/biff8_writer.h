// The .xls writer: one worksheet as BIFF8 records in the "Workbook" stream of an OLE2 compound
// file. Texts are stored once in the shared string table, numbers with the format their cell
// asks for (dates as day serials with a date format).
#pragma once

#include <string>

#include "platform/office/workbook_export.h"

namespace office {

// Overwrites the file; returns how many texts were cut to what a cell holds. Throws
// ExportError when it cannot be written or the sheet exceeds 65536 rows or 256 columns.
int WriteBiff8Workbook(const SheetSource& sheet, const std::string& path);

}  // namespace office
