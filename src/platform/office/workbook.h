// A workbook opened for reading as a transfer source (.xlsx or .xls): its sheets, their used
// range, each cell's value and the text a spreadsheet program shows for it, and the texts the
// transfer writes back into cells, which are kept here and saved only into a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/format_settings.h"
#include "platform/user_error.h"

namespace office {

// A workbook that cannot be opened or read, or a copy that cannot be saved.
class WorkbookError : public UserError {
public:
    using UserError::UserError;
};

enum class CellType : std::uint8_t {
    Empty,
    Number,
    Text,
    Boolean,
    DateTime,
    Error,
    NoResult,
    Invalid,
    InvalidBoolean
};

// A cell's text, held once however many cells show it: a workbook of a few kilobytes may name
// one long shared string in thousands of cells. Reads as the std::string it holds.
class CellText {
public:
    CellText() = default;
    CellText(std::string text);  // NOLINT: a text reads as a cell text
    CellText(const char* text) : CellText(std::string(text)) {}  // NOLINT
    explicit CellText(std::shared_ptr<const std::string> shared) : m_text(std::move(shared)) {}

    const std::string& str() const;
    operator const std::string&() const { return str(); }  // NOLINT
    bool empty() const { return !m_text || m_text->empty(); }
    bool operator==(const CellText& other) const { return str() == other.str(); }

private:
    std::shared_ptr<const std::string> m_text;  // null for ""
};

// What a cell holds. DateTime is a date serial as rtl counts it (days since 1899-12-30, the
// time of day as the fraction, the real calendar: the sheet's fictitious 1900-02-29 is already
// taken out); Boolean is 1 or 0 in `number`; Error keeps its code ("#DIV/0!") in `text`. A
// Number whose file writes it as a whole number past what a double holds exactly (2^53: other
// programs write 18-digit identity numbers so) keeps those digits in `text`, "-" before them
// when negative; `number` is their nearest double, which the sheet shows.
// NoResult is a formula the file holds no computed value for (written by a program that does
// not calculate); Invalid is a date cell whose text names no date or time, and InvalidBoolean
// a boolean cell whose value is neither 1 nor 0, each kept in `text` as the file writes it.
// None of these has a value to give: a transfer fails the row that reads one.
struct CellValue {
    CellType type = CellType::Empty;
    double number = 0;
    CellText text;

    bool operator==(const CellValue&) const = default;
};

// The value as a program converts it to text (not the displayed text): numbers in general
// format with '.', dates as fs's short date plus long time unless midnight, "True"/"False",
// error codes as they are, "" for empty cells.
std::string ValueText(const CellValue& value, const rtl::FormatSettings& fs = {});

// Rows and columns are 1-based; an empty sheet has lastRow == lastColumn == 0.
struct UsedRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool operator==(const UsedRange&) const = default;
};

// A text written into a cell, as the transfer reports a row it could not apply.
struct CellMark {
    int sheet = 0;  // 0-based index of the sheet
    int row = 0;
    int column = 0;
    std::string text;

    bool operator==(const CellMark&) const = default;
};

// What a sheet of a workbook is. Only a worksheet holds cells to read: a chart sheet shows a
// chart, a dialog sheet a dialog, a macro sheet macros.
enum class SheetKind : std::uint8_t { Worksheet, Chart, Dialog, Macro };

// Why a sheet that is no worksheet has nothing to read: "活动页是图表,不是工作表:<sheet>", with
// "对话框" or "宏表" for the other kinds.
std::string NotWorksheetText(SheetKind kind, const std::string& sheet);

class SheetData;
struct StoredCell;

// One worksheet. Cells outside the used range read as empty.
class Sheet {
public:
    explicit Sheet(std::unique_ptr<SheetData> data);
    ~Sheet();
    Sheet(Sheet&&) noexcept;
    Sheet& operator=(Sheet&&) noexcept;

    const std::string& name() const;
    // A chart, dialog or macro sheet reads as one without cells.
    SheetKind kind() const;
    UsedRange usedRange() const;
    // The last used row and column, counted from 1 (the outer bounds a transfer reads to).
    int rowCount() const { return usedRange().lastRow; }
    int columnCount() const { return usedRange().lastColumn; }

    CellValue value(int row, int column) const;
    // The text a spreadsheet program shows, from the cell's number format (zh-CN built-in
    // formats), at most kMaxCellChars characters; a written-back text shows as itself.
    std::string displayText(int row, int column) const;
    // The same for a cell already found in data().
    std::string displayText(const StoredCell& cell) const;
    // The number format code the cell is shown with ("General", "0.00", "yyyy/m/d", ...).
    std::string numberFormat(int row, int column) const;

    // The header names of `row`: each cell's value text, trimmed, from column 1 up to the first
    // one that is empty after trimming.
    std::vector<std::string> headerNames(int row) const;

    SheetData& data() { return *m_data; }
    const SheetData& data() const { return *m_data; }

private:
    std::unique_ptr<SheetData> m_data;
};

class Workbook {
public:
    // Told by content, whatever the file is named: a zip package reads as Office Open XML
    // (.xlsx, .xlsm), an OLE2 compound file as BIFF8 (.xls). The file is untrusted: whatever
    // it holds ends in a workbook or a WorkbookError with "无法打开文件:<path>",
    // "文件不是有效的Excel工作簿:<path>" (also for cells outside the format's limits; a
    // value the cell cannot hold adds ",单元格Sheet1!A1") or, for a package that unpacks past
    // kMaxPackageBytes, "工作簿解压后超过128MB的上限:<path>"; past the kept bytes or the
    // nesting of kept_budget.h, with TooMuchKeptText or TooDeepText; for a number format code
    // past kMaxFormatChars (format_table.h), with TooLongFormatText.
    static Workbook open(const std::string& path);

    Workbook(std::string path, std::vector<Sheet> sheets, int activeSheet);
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    const std::string& path() const { return m_path; }
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    std::vector<std::string> sheetNames() const;
    Sheet& sheet(int index) { return m_sheets.at(static_cast<std::size_t>(index)); }
    const Sheet& sheet(int index) const { return m_sheets.at(static_cast<std::size_t>(index)); }
    // The sheet that was active when the workbook was last saved (0 when the file names none).
    int activeSheetIndex() const { return m_activeSheet; }
    // That sheet, whose cells a transfer reads. Throws WorkbookError with NotWorksheetText when
    // it is a chart, dialog or macro sheet: read as an empty worksheet it would import nothing
    // as if that were all.
    Sheet& activeSheet();
    const Sheet& activeSheet() const;

    // Writes `text` into the cell (the cell then reads as that text) and keeps it as a mark;
    // a second mark on the same cell replaces the first. The source file is never touched.
    void markCell(int sheet, int row, int column, const std::string& text);
    const std::vector<CellMark>& marks() const { return m_marks; }

    // Saves every sheet's values, number formats and marks as an .xlsx workbook at `path`
    // (overwriting an earlier copy there); a sheet name the writer refuses becomes "Sheet<n>",
    // named apart from the others. The copy is written beside `path` and then takes its
    // place, so a failed save leaves `path` as it was. Throws WorkbookError when `path` is the
    // source file itself or cannot be written.
    void saveCopy(const std::string& path) const;

private:
    std::string m_path;
    std::vector<Sheet> m_sheets;
    int m_activeSheet = 0;
    std::vector<CellMark> m_marks;
};

}  // namespace office
