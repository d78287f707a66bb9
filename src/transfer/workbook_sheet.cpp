// The workbook layer's active sheet behind the sheet source.
#include "transfer/workbook_sheet.h"

#include <cmath>

#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"

namespace transfer {

int WorkbookSheet::rowCount() const { return m_workbook.activeSheet().rowCount(); }

namespace {

// A whole day reads as a date, a time of day alone as a time: a text column then takes
// "2024-01-05" or "08:30:00" rather than a time stamp.
fb::Value serialValue(double serial) {
    if (serial == std::trunc(serial)) return fb::Value::date(serial);
    if (std::fabs(serial) < 1) return fb::Value::time(serial);
    return fb::Value::dateTime(serial);
}

// The sheet's day 0 and 1900-02-29 and its negative serials are days no calendar has; day 0
// shown without its day is a time of day.
bool noCalendarDay(const office::Sheet& sheet, int row, int column) {
    const std::optional<office::StoredCell> stored = sheet.data().find(row, column);
    if (!stored) return false;
    switch (stored->day) {
        case office::SheetDay::Real:
            return false;
        case office::SheetDay::DayZero:
            return office::ShowsDay(sheet.numberFormat(row, column));
        case office::SheetDay::LeapDay:
        case office::SheetDay::Negative:
            return true;
    }
    return false;
}

}  // namespace

SheetCell WorkbookSheet::cell(int row, int column) const {
    const office::Sheet& sheet = m_workbook.activeSheet();
    SheetCell cell;
    cell.text = sheet.displayText(row, column);
    const office::CellValue value = sheet.value(row, column);
    switch (value.type) {
        case office::CellType::Empty:
            break;
        case office::CellType::Number:
            cell.value = fb::Value::real(value.number);
            break;
        case office::CellType::DateTime:
            cell.value = serialValue(value.number);
            cell.noCalendarDay = noCalendarDay(sheet, row, column);
            break;
        case office::CellType::Text:
            cell.value = fb::Value::text(value.text);
            break;
        case office::CellType::Boolean:
        case office::CellType::Error:
            cell.value = fb::Value::text(cell.text);
            break;
        case office::CellType::NoResult:
            cell.refusal =
                "单元格" + office::CellReference(sheet.name(), row, column) + "的公式没有计算结果";
            break;
        case office::CellType::Invalid:
            cell.refusal = "单元格" + office::CellReference(sheet.name(), row, column) +
                           "不是有效的日期或时间:" + cell.text;
            break;
    }
    return cell;
}

std::vector<std::string> WorkbookSheet::headerNames(int row) const {
    return m_workbook.activeSheet().headerNames(row);
}

void WorkbookSheet::markCell(int row, int column, const std::string& text) {
    m_workbook.markCell(m_workbook.activeSheetIndex(), row, column, text);
}

}  // namespace transfer
