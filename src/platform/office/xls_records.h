// What freexl leaves out of a BIFF8 workbook, read from its records: each cell's number format
// and the cells that hold a truth value or an error code (freexl reports both as integers).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/office/workbook.h"

namespace office {

struct XlsSheetRecords {
    std::unordered_map<std::uint64_t, std::uint16_t> xfOfCell;  // by XlsCellKey
    std::unordered_map<std::uint64_t, CellValue> boolErr;       // Boolean or Error values
};

struct XlsRecords {
    std::vector<std::string> formatOfXf;  // the number format code of each cell style
    std::vector<XlsSheetRecords> sheets;  // worksheets in workbook order

    // The code of a cell's style; "" when the records do not say.
    std::string formatCode(std::size_t sheet, int row, int column) const;
    const CellValue* boolErr(std::size_t sheet, int row, int column) const;
};

// 1-based row and column.
inline std::uint64_t XlsCellKey(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(column);
}

// Empty when the file is no BIFF8 workbook: freexl stays the authority on what it can read.
XlsRecords ReadXlsRecords(const std::string& path);

}  // namespace office
