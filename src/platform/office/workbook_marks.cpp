// The copy of a read workbook that carries the texts a transfer wrote back, written with
// libxlsxwriter.
#include "platform/office/workbook_marks.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <set>

#include "platform/classic_locale.h"
#include "platform/office/format_table.h"
#include "platform/office/number_format.h"
#include "platform/office/sheet_cell.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook_export.h"
#include "platform/office/xlsx_exact.h"
#include "platform/office/xlsx_file.h"
#include "platform/rtl/ascii_case.h"

namespace office {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return !error && canonicalA == canonicalB;
}

// A real date serial as the 1900 date system stores it; false for days that system cannot
// hold (before 1900-01-01, where 0 is taken by times of day). A negative serial stays itself.
bool sheetSerialOf(const StoredCell& cell, double& out) {
    const double serial = cell.value.number;
    const double day = std::trunc(serial);
    const double time = serial - day;
    if (cell.day == SheetDay::Negative)
        out = serial;
    else if (cell.day == SheetDay::DayZero)
        out = time;
    else if (cell.day == SheetDay::LeapDay)
        out = 60 + time;
    else if (day == 0 || day >= 61)
        out = serial;
    else if (day >= 2)
        out = serial - 1;
    else
        return false;
    return true;
}

// The file the copy is written to before it takes the chosen path's place: beside it, so the
// rename stays on one file system, under a name no one else picks.
std::string besidePath(const std::string& path) {
    const std::filesystem::path chosen(path);
    std::random_device random;
    const std::string tag = std::to_string(random()) + std::to_string(random());
    return (chosen.parent_path() / ("." + chosen.filename().string() + "." + tag + ".tmp"))
        .string();
}

class CopyWriter {
public:
    // Writes into `file`; messages name `path`, the copy the user chose.
    CopyWriter(const std::string& file, const std::string& path, const Workbook& book)
        : m_path(path), m_file(file, {}) {
        if (!m_file.book()) throw WorkbookError(WriteFailedText(path));
        for (const std::string& name : book.sheetNames()) m_names.insert(rtl::lowerAscii(name));
    }

    void addSheet(const Sheet& sheet, int index, bool active) {
        lxw_worksheet* ws = workbook_add_worksheet(m_file.book(), sheet.name().c_str());
        // A name the writer refuses (it checks stricter than some producers) gets a plain one.
        if (!ws) ws = addPlainSheet(index);
        if (!ws) throw WorkbookError(WriteFailedText(m_path));
        if (active) worksheet_activate(ws);
        // Only the cells that hold something: a sheet's used rectangle may span the whole grid.
        m_sheetNumber = index + 1;
        sheet.data().forEachCell([&](int r, int c, const StoredCell& cell) {
            writeCell(ws, sheet, r, c, cell);
        });
    }

    void close(const std::string& file) {
        if (!m_file.close() || !m_numbers.apply(file)) throw WorkbookError(WriteFailedText(m_path));
    }

private:
    // "Sheet<n>" from the sheet's own place on, with the first n that names no sheet of the
    // workbook and none given before.
    lxw_worksheet* addPlainSheet(int index) {
        const int last = index + 1 + static_cast<int>(m_names.size());
        for (int n = index + 1; n <= last; ++n) {
            const std::string name = "Sheet" + std::to_string(n);
            if (!m_names.insert(rtl::lowerAscii(name)).second) continue;
            if (lxw_worksheet* ws = workbook_add_worksheet(m_file.book(), name.c_str())) return ws;
        }
        return nullptr;
    }

    void writeCell(lxw_worksheet* ws, const Sheet& sheet, int row, int column,
                   const StoredCell& cell) {
        const auto r = static_cast<lxw_row_t>(row - 1);
        const auto c = static_cast<lxw_col_t>(column - 1);
        const NumberFormat& own = sheet.data().format(cell.format);
        const std::string& code = own.code();
        lxw_error error = LXW_NO_ERROR;
        switch (cell.value.type) {
            case CellType::Number:
                error = m_numbers.write(ws, m_sheetNumber, r, c, cell.value.number, format(code),
                                        cell.value.text);
                break;
            case CellType::Boolean:
                error = worksheet_write_boolean(ws, r, c, cell.value.number != 0, format(code));
                break;
            case CellType::DateTime:
                error = writeDate(ws, r, c, cell, sheet.displayText(row, column), own,
                                  sheet.data().formats().date1904());
                break;
            // The writer has no error values: the code is kept as a text, and so is a date
            // text that names no date or a boolean that is neither.
            case CellType::Text:
            case CellType::Error:
            case CellType::Invalid:
            case CellType::InvalidBoolean: {
                bool cut = false;
                error = WriteXlsxText(ws, r, c, CutCellText(cell.value.text), format(code), cut);
                break;
            }
            case CellType::Empty:
            case CellType::NoResult:
                break;
        }
        if (error != LXW_NO_ERROR) throw WorkbookError(WriteFailedText(m_path));
    }

    // Days before 1900 are written as the text they show.
    lxw_error writeDate(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const StoredCell& cell,
                        const std::string& shown, const NumberFormat& own, bool date1904) {
        const NumberFormat& dateFormat =
            own.isDate() ? own : DefaultDateNumberFormat(cell.value.number);
        double serial = 0;
        bool fits = sheetSerialOf(cell, serial);
        if (fits && dateFormat.isDuration()) {
            // A duration is the sheet's own serial, whichever day the date system starts on.
            serial = cell.value.number - SheetDayOffset(cell, date1904);
        } else if (fits && serial < 1 && cell.day == SheetDay::Real) {
            // The sheet's day 0 shows as 1900-01-00: fine for a time of day, not for 1899-12-30.
            StoredCell asSheet = cell;
            asSheet.day = SheetDay::DayZero;
            fits = dateFormat.text(asSheet) == shown;
        }
        bool cut = false;
        if (!fits) return WriteXlsxText(ws, r, c, shown, nullptr, cut);
        return m_numbers.write(ws, m_sheetNumber, r, c, serial, format(dateFormat.code()));
    }

    lxw_format* format(const std::string& code) { return m_file.numberFormat(code); }

    std::string m_path;
    XlsxFile m_file;
    XlsxExactNumbers m_numbers;
    int m_sheetNumber = 0;
    std::set<std::string> m_names;  // taken, in lower case
};

}  // namespace

void SaveWorkbookCopy(const Workbook& book, const std::string& path) {
    if (sameFile(path, book.path())) throw WorkbookError("副本不能覆盖源文件:" + path);
    // The writer prints numbers with the C library, which would follow the user's locale.
    const ClassicLocale classic;
    // A copy that fails half way never stands at the chosen path, nor over an earlier copy.
    const std::string file = besidePath(path);
    try {
        CopyWriter writer(file, path, book);
        for (int i = 0; i < book.sheetCount(); ++i)
            writer.addSheet(book.sheet(i), i, i == book.activeSheetIndex());
        writer.close(file);
        std::error_code error;
        std::filesystem::rename(file, path, error);
        if (error) throw WorkbookError(WriteFailedText(path));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
}

}  // namespace office
