// Workbooks as the transfer reads them: sheets, cells, displayed texts and written-back marks.
#include "platform/office/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <utility>

#include "platform/office/format_table.h"
#include "platform/office/kept_budget.h"
#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook_marks.h"
#include "platform/office/xls_reader.h"
#include "platform/office/xlsx_reader.h"
#include "platform/rtl/date_format.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/text_trim.h"

namespace office {

namespace {

enum class FileKind { Zip, Compound, Other };

// By content, not by name: a renamed workbook still opens.
FileKind fileKindOf(const std::string& path) {
    // Throws with OpenFailedText when the file cannot be opened. A file shorter than four bytes
    // leaves the rest of `magic` zero, so it matches neither signature and reads as Other.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WorkbookError(OpenFailedText(path));
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    // Only the first four bytes are tested: the zip local header signature, and the start of the
    // OLE2 compound file signature.
    if (magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4) return FileKind::Zip;
    if (magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0)
        return FileKind::Compound;
    return FileKind::Other;
}

}  // namespace

std::string OpenFailedText(const std::string& path) { return "无法打开文件:" + path; }
std::string NotWorkbookText(const std::string& path) { return "文件不是有效的Excel工作簿:" + path; }
// A name is plain when every byte is a letter, digit, underscore or part of a multibyte UTF-8
// character. Otherwise it is quoted and each quote is doubled: "It's" gives 'It''s'!B3. An empty
// name counts as plain and gives "!A1".
std::string CellReference(const std::string& sheet, int row, int column) {
    const bool plain = std::all_of(sheet.begin(), sheet.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 ||
               std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    std::string name = plain ? sheet : "'";
    if (!plain) {
        for (const char c : sheet) name += c == '\'' ? std::string("''") : std::string(1, c);
        name += "'";
    }
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    // lxw_rowcol_to_cell counts rows and columns from 0, hence the -1 on both: row 1, column 27
    // gives "AA1".
    lxw_rowcol_to_cell(cell, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1));
    return name + "!" + cell;
}
std::string BadCellText(const std::string& path, const std::string& sheet, int row, int column) {
    return NotWorkbookText(path) + ",单元格" + CellReference(sheet, row, column);
}
std::string MissingPartText(const std::string& path, const std::string& part) {
    return NotWorkbookText(path) + ",缺少部件:" + part;
}
std::string MissingSheetText(const std::string& path, const std::string& sheet) {
    return NotWorkbookText(path) + ",找不到工作表的内容:" + sheet;
}
std::string RepeatedPartText(const std::string& path, const std::string& part) {
    return NotWorkbookText(path) + ",部件重复:" + part;
}
// The default "工作表" stays for Worksheet; each other kind replaces it with its own word.
std::string NotWorksheetText(SheetKind kind, const std::string& sheet) {
    const char* what = "工作表";
    switch (kind) {
        case SheetKind::Worksheet:
            break;
        case SheetKind::Chart:
            what = "图表";
            break;
        case SheetKind::Dialog:
            what = "对话框";
            break;
        case SheetKind::Macro:
            what = "宏表";
            break;
    }
    return std::string("活动页是") + what + ",不是工作表:" + sheet;
}
std::string TooLargeText(const std::string& path) {
    // Shifting right by 20 turns the byte limit into megabytes: (128 << 20) >> 20 is 128, the
    // figure the message promises.
    return "工作簿解压后超过" + std::to_string(kMaxPackageBytes >> 20) + "MB的上限:" + path;
}

// An empty text keeps a null pointer and no allocation. A default-built text and one built from ""
// therefore both read as empty, and compare equal through str().
CellText::CellText(std::string text)
    : m_text(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}

const std::string& CellText::str() const {
    static const std::string none;
    return m_text ? *m_text : none;
}

std::string ValueText(const CellValue& value, const rtl::FormatSettings& fs) {
    switch (value.type) {
        case CellType::Empty:
            return {};
        case CellType::Number:
            // A subnormal double holds fewer digits than the 15 printed; its shortest text is
            // all it says ("5E-324").
            if (std::fpclassify(value.number) == FP_SUBNORMAL) {
                std::string text = rtl::shortestDoubleText(value.number);
                std::replace(text.begin(), text.end(), 'e', 'E');
                return text;
            }
            return rtl::floatToText(value.number);
        case CellType::Text:
        case CellType::Error:
        case CellType::Invalid:
        case CellType::InvalidBoolean:
            return value.text;
        case CellType::Boolean:
            return value.number != 0 ? "True" : "False";
        case CellType::DateTime:
            return rtl::formatDateTime("c", value.number, fs);
        // A formula without a computed value has no text to give, the same as an empty cell.
        case CellType::NoResult:
            return {};
    }
    // Reached only for a type value outside the enum.
    return {};
}

// ---- SheetData ---------------------------------------------------------------------------

const std::string& SheetData::formatCode(std::uint32_t index) const { return format(index).code(); }
const NumberFormat& SheetData::format(std::uint32_t index) const { return m_formats->at(index); }

std::string OutsideSheetText(int row, int column) {
    return "单元格超出工作表范围:第" + std::to_string(row) + "行,第" + std::to_string(column) + "列";
}

// A row as the map keeps it, in a node of its own.
constexpr std::size_t kRowNodeBytes = 72 + kAllocationBytes;

// After reading, keepWithin(nullptr) leaves no budget, so later stores (marks) are not charged.
void SheetData::charge(std::size_t bytes) const {
    if (m_budget) m_budget->charge(bytes);
}

template <typename T>
void SheetData::chargeGrowth(const std::vector<T>& table) const {
    if (m_budget) m_budget->chargeGrowth(table);
}

namespace {

// The types whose cell keeps a text.
bool holdsText(CellType type) {
    return type == CellType::Text || type == CellType::Error || type == CellType::Invalid ||
           type == CellType::InvalidBoolean;
}

}  // namespace

// A text gets a new slot in m_texts when the type holds one, or when the value carries text anyway
// (a Number's digits). Slots are only appended, so a cell that is overwritten leaves its earlier
// text in the table. The table's growth is charged before the push.
SheetData::PlacedCell SheetData::place(int column, StoredCell cell) {
    PlacedCell placed{column, cell.format, kNoText, cell.value.type, cell.day, cell.value.number};
    if (holdsText(placed.type) || !cell.value.text.empty()) {
        chargeGrowth(m_texts);
        placed.text = static_cast<std::uint32_t>(m_texts.size());
        m_texts.push_back(std::move(cell.value.text));
    }
    return placed;
}

// Copying the CellText out of m_texts shares the string with the table rather than duplicating it.
StoredCell SheetData::stored(const PlacedCell& placed) const {
    return StoredCell{
        {placed.type, placed.number, placed.text != kNoText ? m_texts[placed.text] : CellText()},
        placed.format,
        placed.day};
}

void SheetData::store(int row, int column, StoredCell cell) {
    if (!InsideSheet(row, column)) throw WorkbookError(OutsideSheetText(row, column));
    // The cached range is dropped on every call, even one that stores nothing.
    m_range.reset();
    const bool empty = cell.value.type == CellType::Empty;
    // m_storeRow caches the last row, so a run of cells in one row skips the map lookup.
    if (!m_storeRow || m_storeRowNumber != row) {
        auto found = m_rows.find(row);
        if (found == m_rows.end()) {
            // Clearing a cell in a row that was never created has nothing to clear, and creates no
            // row.
            if (empty) return;
            // Rows of a sheet are mostly as wide as the one before: room for as many cells
            // saves growing the row cell by cell.
            const std::size_t width = m_storeRow ? m_storeRow->cells.size() : 0;
            // Example: after a 10-cell row, a new row is charged kRowNodeBytes + 10 * 24 +
            // kAllocationBytes and reserves room for 10 cells.
            charge(kRowNodeBytes + (width ? width * sizeof(PlacedCell) + kAllocationBytes : 0));
            found = m_rows.emplace(row, Row{}).first;
            found->second.cells.reserve(width);
        }
        // Rows are never removed, so the pointer stays valid.
        m_storeRow = &found->second;
        m_storeRowNumber = row;
    }
    Row& r = *m_storeRow;
    // This is the common path: the column lies past the row's last cell, so appending keeps the
    // row sorted.
    if (r.sorted && (r.cells.empty() || r.cells.back().column < column)) {
        if (empty) return;
        chargeGrowth(r.cells);
        r.cells.push_back(place(column, std::move(cell)));
        return;
    }
    // A sorted row hit at or before its last column is searched. An exact match is replaced or
    // erased in place, and the row stays sorted.
    if (r.sorted) {
        const auto at = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                                         [](const PlacedCell& p, int c) { return p.column < c; });
        if (at != r.cells.end() && at->column == column) {
            if (empty)
                r.cells.erase(at);
            else
                *at = place(column, std::move(cell));
            return;
        }
    }
    // An empty value stays as a mark that clears the cell until the row is sorted.
    chargeGrowth(r.cells);
    r.cells.push_back(place(column, std::move(cell)));
    r.sorted = false;
}

// The last value stored in a column wins; cleared cells go.
void SheetData::sortRow(Row& row) {
    // A stable sort keeps store order among cells of one column, so the last of each run is the
    // latest store. Example: [5:"a", 2:x, 5:Empty] sorts to [2:x, 5:"a", 5:Empty]. 5:"a" is
    // overwritten and 5:Empty dropped, leaving [2:x].
    std::stable_sort(row.cells.begin(), row.cells.end(),
                     [](const PlacedCell& a, const PlacedCell& b) { return a.column < b.column; });
    std::vector<PlacedCell> kept;
    kept.reserve(row.cells.size());
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const bool overwritten =
            i + 1 < row.cells.size() && row.cells[i + 1].column == row.cells[i].column;
        if (!overwritten && row.cells[i].type != CellType::Empty)
            kept.push_back(std::move(row.cells[i]));
    }
    row.cells = std::move(kept);
    row.sorted = true;
}

// Sorting happens lazily on the first read of a row, through the mutable m_rows. The map node does
// not move, so m_storeRow stays valid.
const SheetData::Row* SheetData::sortedRow(int row) const {
    const auto found = m_rows.find(row);
    if (found == m_rows.end()) return nullptr;
    if (!found->second.sorted) sortRow(found->second);
    return &found->second;
}

std::optional<StoredCell> SheetData::find(int row, int column) const {
    const Row* r = sortedRow(row);
    if (!r) return std::nullopt;
    // The binary search needs the row sorted, which sortedRow has just ensured.
    const auto at = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                     [](const PlacedCell& p, int c) { return p.column < c; });
    if (at == r->cells.end() || at->column != column) return std::nullopt;
    return stored(*at);
}

void SheetData::forEachCell(
    const std::function<void(int row, int column, const StoredCell&)>& visit) const {
    for (auto& [number, row] : m_rows) {
        // The map yields rows in ascending number, and each row is sorted before its cells are
        // visited.
        if (!row.sorted) sortRow(row);
        for (const PlacedCell& placed : row.cells) visit(number, placed.column, stored(placed));
    }
}

// The result is cached until the next store(). A row whose cells were all cleared still exists but
// is skipped. Example: row 2 holding columns 3..5 and row 4 holding columns 1..2 give rows 2..4,
// columns 1..5.
UsedRange SheetData::usedRange() const {
    if (m_range) return *m_range;
    UsedRange range;
    for (auto& [number, row] : m_rows) {
        if (!row.sorted) sortRow(row);
        if (row.cells.empty()) continue;
        if (range.firstRow == 0) range.firstRow = number;
        range.lastRow = number;
        const int first = row.cells.front().column;
        if (range.firstColumn == 0 || first < range.firstColumn) range.firstColumn = first;
        range.lastColumn = std::max(range.lastColumn, row.cells.back().column);
    }
    m_range = range;
    return range;
}

StoredCell SheetDateCell(double sheetSerial, bool date1904, std::uint32_t format) {
    StoredCell cell{{CellType::DateTime, sheetSerial, {}}, format, SheetDay::Real};
    if (sheetSerial < 0) {
        cell.day = SheetDay::Negative;
        return cell;
    }
    if (date1904) {
        cell.value.number = sheetSerial + 1462;
        return cell;
    }
    const double day = std::floor(sheetSerial);
    if (day == 0) cell.day = SheetDay::DayZero;
    if (day == 60) cell.day = SheetDay::LeapDay;
    if (day >= 1 && day < 60) cell.value.number = sheetSerial + 1;
    return cell;
}

// This reverses SheetDateCell. Sheet days 1 to 59 were stored as 2 up to but not including 61, so
// that window gives 1. Marked days (LeapDay, DayZero, Negative) and non-dates give 0.
int SheetDayOffset(const StoredCell& cell, bool date1904) {
    if (cell.value.type != CellType::DateTime || cell.day != SheetDay::Real) return 0;
    const double serial = cell.value.number;
    // An ISO date cell holds any day: one the date system cannot count is shown as it is.
    if (date1904) return serial >= 1462 ? 1462 : 0;
    return serial >= 2 && serial < 61 ? 1 : 0;
}

// ---- Sheet -------------------------------------------------------------------------------

Sheet::Sheet(std::unique_ptr<SheetData> data) : m_data(std::move(data)) {}
Sheet::~Sheet() = default;
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;

const std::string& Sheet::name() const { return m_data->name(); }
SheetKind Sheet::kind() const { return m_data->kind(); }
UsedRange Sheet::usedRange() const { return m_data->usedRange(); }

CellValue Sheet::value(int row, int column) const {
    const std::optional<StoredCell> cell = m_data->find(row, column);
    // A cell that holds nothing reads as the default Empty value.
    return cell ? cell->value : CellValue{};
}

std::string Sheet::displayText(int row, int column) const {
    const std::optional<StoredCell> cell = m_data->find(row, column);
    return cell ? displayText(*cell) : std::string();
}

std::string Sheet::displayText(const StoredCell& cell) const {
    return m_data->format(cell.format).text(cell, m_data->formats().date1904());
}

std::string Sheet::numberFormat(int row, int column) const {
    const std::optional<StoredCell> cell = m_data->find(row, column);
    // A cell that holds nothing reports format 0.
    return m_data->formatCode(cell ? cell->format : 0);
}

std::vector<std::string> Sheet::headerNames(int row) const {
    std::vector<std::string> names;
    // columnCount() re-reads usedRange() on each pass, which costs little once the range is
    // cached. Names after the first blank header are not returned.
    for (int column = 1; column <= columnCount(); ++column) {
        const std::string text(rtl::trimBlanks(ValueText(value(row, column))));
        if (text.empty()) break;
        names.push_back(text);
    }
    return names;
}

// ---- Workbook ----------------------------------------------------------------------------

Workbook Workbook::open(const std::string& path) {
    // The kind comes from the file's bytes; a file that is neither zip nor compound throws
    // NotWorkbookText.
    switch (fileKindOf(path)) {
        case FileKind::Zip:
            return ReadXlsxWorkbook(path);
        case FileKind::Compound:
            return ReadXlsWorkbook(path);
        case FileKind::Other:
            break;
    }
    throw WorkbookError(NotWorkbookText(path));
}

// An out-of-range active index falls back to 0. With no sheets, activeSheet() then reaches
// m_sheets.at(0), which throws std::out_of_range.
Workbook::Workbook(std::string path, std::vector<Sheet> sheets, int activeSheet)
    : m_path(std::move(path)),
      m_sheets(std::move(sheets)),
      m_activeSheet(
          activeSheet >= 0 && activeSheet < static_cast<int>(m_sheets.size()) ? activeSheet : 0) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

const Sheet& Workbook::activeSheet() const {
    const Sheet& active = sheet(m_activeSheet);
    if (active.kind() != SheetKind::Worksheet)
        throw WorkbookError(NotWorksheetText(active.kind(), active.name()));
    return active;
}

// The non-const form runs the const check. The const_cast only removes the const that
// std::as_const added to this non-const object.
Sheet& Workbook::activeSheet() { return const_cast<Sheet&>(std::as_const(*this).activeSheet()); }

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    for (const auto& s : m_sheets) names.push_back(s.name());
    return names;
}

void Workbook::markCell(int sheetIndex, int row, int column, const std::string& text) {
    // The bounds are checked before the sheet is looked up or any mark is recorded, so a bad cell
    // leaves the marks as they were.
    if (!InsideSheet(row, column)) throw WorkbookError(OutsideSheetText(row, column));
    SheetData& data = sheet(sheetIndex).data();
    const std::optional<StoredCell> old = data.find(row, column);
    // The cell keeps its format, as a text typed into a formatted cell does.
    const CellType type = text.empty() ? CellType::Empty : CellType::Text;
    data.store(row, column, StoredCell{{type, 0, text}, old ? old->format : 0, SheetDay::Real});
    // The marks are searched linearly, so a cell holds at most one mark.
    for (auto& mark : m_marks) {
        if (mark.sheet == sheetIndex && mark.row == row && mark.column == column) {
            mark.text = text;
            return;
        }
    }
    m_marks.push_back({sheetIndex, row, column, text});
}

void Workbook::saveCopy(const std::string& path) const { SaveWorkbookCopy(*this, path); }

}  // namespace office
