// The workbook layer's active sheet behind the sheet source.
#include "transfer/workbook_sheet.h"

#include <cmath>

#include "platform/office/format_table.h"
#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/whole_number.h"
#include "platform/user_error.h"

namespace transfer {

int WorkbookSheet::rowCount() const { return m_workbook.activeSheet().rowCount(); }

namespace {

// Under one day of the sheet's own serial a date cell is a time of day, which alone a time
// column takes; it keeps the day it stands on (1904-01-01 in the 1904 date system) for a date
// column. A whole day reads as a date, so a text column takes "2024-01-05" from a date in General.
fb::Value serialValue(double serial, double sheetSerial) {
    if (sheetSerial >= 0 && sheetSerial < 1) return fb::Value::time(serial);
    if (serial == std::trunc(serial)) return fb::Value::date(serial);
    if (std::fabs(serial) < 1) return fb::Value::time(serial);
    return fb::Value::dateTime(serial);
}

// A number as its double; a sheet has no negative zero, it shows 0. A whole number the file
// writes past what a double holds goes as its digits: a 64-bit integer, or a text beyond.
fb::Value numberValue(const office::CellValue& value) {
    if (value.text.empty()) return fb::Value::real(value.number == 0 ? 0.0 : value.number);
    const rtl::WholeNumber whole = rtl::ReadWholeNumber(value.text.str());
    if (whole.kind == rtl::WholeNumber::Kind::Whole) return fb::Value::integer(whole.value);
    return fb::Value::text(value.text);
}

// The sheet's day 0 and 1900-02-29 and its negative serials are days no calendar has; day 0
// shown without its day is a time of day.
bool noCalendarDay(const office::StoredCell& stored, const office::NumberFormat& format) {
    switch (stored.day) {
        case office::SheetDay::Real:
            return false;
        case office::SheetDay::DayZero:
            return format.showsDay();
        case office::SheetDay::LeapDay:
        case office::SheetDay::Negative:
            return true;
    }
    return false;
}

// Whether a text column takes what the sheet shows: a number or date under a format of its own
// that the reader shows as the sheet does, on a day the calendar has. A date on no day shows a
// day that never was, or '#'; a duration or time of day on the sheet's 1900-02-29 shows no day.
// A whole number with digits past its double goes as those digits, which no format shows.
bool textShown(const office::StoredCell& stored, const office::NumberFormat& format,
               bool date1904) {
    if (format.isGeneral() || !format.faithful()) return false;
    if (stored.value.type == office::CellType::Number) return stored.value.text.empty();
    if (stored.value.type != office::CellType::DateTime || !format.isDate()) return false;
    if (stored.day == office::SheetDay::LeapDay) return !format.showsDay();
    // The 1904 date system shows a negative length of time with its sign ("-12:00:00").
    if (stored.day == office::SheetDay::Negative)
        return date1904 && format.isDuration() && rtl::serialInRange(-stored.value.number);
    return !noCalendarDay(stored, format) && rtl::serialInRange(stored.value.number);
}

std::string noResultText(const office::Sheet& sheet, int row, int column) {
    return "单元格" + office::CellReference(sheet.name(), row, column) + "的公式没有计算结果";
}

}  // namespace

SheetCell WorkbookSheet::cell(int row, int column) const {
    const office::Sheet& sheet = m_workbook.activeSheet();
    // Found once: a transfer reads every cell of every row.
    const std::optional<office::StoredCell> stored = sheet.data().find(row, column);
    SheetCell cell;
    if (!stored) return cell;
    const office::CellValue& value = stored->value;
    const office::NumberFormat& format = sheet.data().format(stored->format);
    cell.text = sheet.displayText(*stored);
    const bool date1904 = sheet.data().formats().date1904();
    cell.textShown = textShown(*stored, format, date1904);
    switch (value.type) {
        case office::CellType::Empty:
            break;
        case office::CellType::Number:
            cell.value = numberValue(value);
            if (cell.value.kind() != fb::Value::Kind::Float) cell.number = value.number;
            cell.shownAsNumber = !format.isGeneral();
            break;
        case office::CellType::DateTime: {
            cell.value =
                serialValue(value.number, value.number - office::SheetDayOffset(*stored, date1904));
            cell.noCalendarDay = noCalendarDay(*stored, format);
            break;
        }
        case office::CellType::Text:
            cell.value = fb::Value::text(value.text);
            break;
        case office::CellType::Boolean:
        case office::CellType::Error:
            cell.value = fb::Value::text(cell.text);
            break;
        case office::CellType::NoResult:
            cell.refusal = noResultText(sheet, row, column);
            break;
        case office::CellType::Invalid:
            cell.refusal = "单元格" + office::CellReference(sheet.name(), row, column) +
                           "不是有效的日期或时间:" + cell.text;
            break;
        case office::CellType::InvalidBoolean:
            cell.refusal = "单元格" + office::CellReference(sheet.name(), row, column) +
                           "不是有效的逻辑值:" + cell.text;
            break;
    }
    return cell;
}

// A title without its value ends the titles as an empty one would, so its column and those
// after it would silently go unmapped.
std::vector<std::string> WorkbookSheet::headerNames(int row) const {
    const office::Sheet& sheet = m_workbook.activeSheet();
    std::vector<std::string> names = sheet.headerNames(row);
    const int next = static_cast<int>(names.size()) + 1;
    const std::optional<office::StoredCell> stored = sheet.data().find(row, next);
    if (stored && stored->value.type == office::CellType::NoResult)
        throw UserError(noResultText(sheet, row, next));
    return names;
}

void WorkbookSheet::markCell(int row, int column, const std::string& text) {
    m_workbook.markCell(m_workbook.activeSheetIndex(), row, column, text);
}

}  // namespace transfer
