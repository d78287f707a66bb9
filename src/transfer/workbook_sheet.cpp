// The workbook layer's active sheet behind the sheet source.
#include "transfer/workbook_sheet.h"

#include "platform/office/workbook.h"

namespace transfer {

int WorkbookSheet::rowCount() const { return m_workbook.activeSheet().rowCount(); }

SheetCell WorkbookSheet::cell(int row, int column) const {
    const office::Sheet& sheet = m_workbook.activeSheet();
    SheetCell cell;
    cell.text = sheet.displayText(row, column);
    const office::CellValue value = sheet.value(row, column);
    if (value.type == office::CellType::DateTime) cell.date = value.number;
    return cell;
}

std::vector<std::string> WorkbookSheet::headerNames(int row) const {
    return m_workbook.activeSheet().headerNames(row);
}

void WorkbookSheet::markCell(int row, int column, const std::string& text) {
    m_workbook.markCell(m_workbook.activeSheetIndex(), row, column, text);
}

}  // namespace transfer
