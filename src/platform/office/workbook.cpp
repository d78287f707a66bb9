// Workbooks as the transfer reads them: sheets, cells, displayed texts and written-back marks.
#include "platform/office/workbook.h"

#include <cmath>
#include <fstream>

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

// The largest sheet a workbook holds.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

enum class FileKind { Zip, Compound, Other };

// By content, not by name: a renamed workbook still opens.
FileKind fileKindOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WorkbookError(OpenFailedText(path));
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    if (magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4) return FileKind::Zip;
    if (magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0)
        return FileKind::Compound;
    return FileKind::Other;
}

}  // namespace

std::string OpenFailedText(const std::string& path) { return "无法打开文件:" + path; }
std::string NotWorkbookText(const std::string& path) { return "文件不是有效的Excel工作簿:" + path; }

std::string ValueText(const CellValue& value, const rtl::FormatSettings& fs) {
    switch (value.type) {
        case CellType::Empty:
            return {};
        case CellType::Number:
            return rtl::floatToText(value.number);
        case CellType::Text:
        case CellType::Error:
            return value.text;
        case CellType::Boolean:
            return value.number != 0 ? "True" : "False";
        case CellType::DateTime:
            return rtl::formatDateTime("c", value.number, fs);
    }
    return {};
}

// ---- SheetData ---------------------------------------------------------------------------

const std::string& SheetData::formatCode(std::uint32_t index) const {
    return index < m_formats->size() ? (*m_formats)[index] : m_formats->front();
}

void SheetData::store(int row, int column, StoredCell cell) {
    m_range.reset();
    const auto r = static_cast<std::size_t>(row - 1);
    const auto c = static_cast<std::size_t>(column - 1);
    if (cell.value.type == CellType::Empty) {
        if (r < m_rows.size() && c < m_rows[r].size()) m_rows[r][c] = StoredCell{};
        return;
    }
    if (m_rows.size() <= r) m_rows.resize(r + 1);
    if (m_rows[r].size() <= c) m_rows[r].resize(c + 1);
    m_rows[r][c] = std::move(cell);
}

const StoredCell* SheetData::find(int row, int column) const {
    if (row < 1 || column < 1) return nullptr;
    const auto r = static_cast<std::size_t>(row - 1);
    const auto c = static_cast<std::size_t>(column - 1);
    if (r >= m_rows.size() || c >= m_rows[r].size()) return nullptr;
    const StoredCell& cell = m_rows[r][c];
    return cell.value.type == CellType::Empty ? nullptr : &cell;
}

UsedRange SheetData::usedRange() const {
    if (m_range) return *m_range;
    UsedRange range;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        for (std::size_t c = 0; c < m_rows[r].size(); ++c) {
            if (m_rows[r][c].value.type == CellType::Empty) continue;
            const int row = static_cast<int>(r) + 1;
            const int column = static_cast<int>(c) + 1;
            if (range.firstRow == 0) range.firstRow = row;
            range.lastRow = row;
            if (range.firstColumn == 0 || column < range.firstColumn) range.firstColumn = column;
            range.lastColumn = std::max(range.lastColumn, column);
        }
    }
    m_range = range;
    return range;
}

StoredCell SheetDateCell(double sheetSerial, bool date1904, std::uint32_t format) {
    StoredCell cell{{CellType::DateTime, sheetSerial, {}}, format, SheetDay::Real};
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

// ---- Sheet -------------------------------------------------------------------------------

Sheet::Sheet(std::unique_ptr<SheetData> data) : m_data(std::move(data)) {}
Sheet::~Sheet() = default;
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;

const std::string& Sheet::name() const { return m_data->name(); }
UsedRange Sheet::usedRange() const { return m_data->usedRange(); }

CellValue Sheet::value(int row, int column) const {
    const StoredCell* cell = m_data->find(row, column);
    return cell ? cell->value : CellValue{};
}

std::string Sheet::displayText(int row, int column) const {
    const StoredCell* cell = m_data->find(row, column);
    return cell ? FormatCellText(*cell, m_data->formatCode(cell->format)) : std::string();
}

std::string Sheet::numberFormat(int row, int column) const {
    const StoredCell* cell = m_data->find(row, column);
    return m_data->formatCode(cell ? cell->format : 0);
}

std::vector<std::string> Sheet::headerNames(int row) const {
    std::vector<std::string> names;
    for (int column = 1; column <= columnCount(); ++column) {
        const std::string text(rtl::trimBlanks(ValueText(value(row, column))));
        if (text.empty()) break;
        names.push_back(text);
    }
    return names;
}

// ---- Workbook ----------------------------------------------------------------------------

Workbook Workbook::open(const std::string& path) {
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

Workbook::Workbook(std::string path, std::vector<Sheet> sheets, int activeSheet)
    : m_path(std::move(path)),
      m_sheets(std::move(sheets)),
      m_activeSheet(
          activeSheet >= 0 && activeSheet < static_cast<int>(m_sheets.size()) ? activeSheet : 0) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    for (const auto& s : m_sheets) names.push_back(s.name());
    return names;
}

void Workbook::markCell(int sheetIndex, int row, int column, const std::string& text) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw WorkbookError("单元格超出工作表范围:第" + std::to_string(row) + "行,第" +
                            std::to_string(column) + "列");
    SheetData& data = sheet(sheetIndex).data();
    const StoredCell* old = data.find(row, column);
    // The cell keeps its format, as a text typed into a formatted cell does.
    const CellType type = text.empty() ? CellType::Empty : CellType::Text;
    data.store(row, column, StoredCell{{type, 0, text}, old ? old->format : 0, SheetDay::Real});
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
