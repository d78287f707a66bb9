// Dataset rows as a sheet, the export path, and the .xlsx writer over libxlsxwriter.
#include "platform/office/workbook_export.h"

#include "platform/classic_locale.h"
#include "platform/dataset/data_set.h"
#include "platform/office/biff8_writer.h"
#include "platform/office/xlsx_exact.h"
#include "platform/office/xlsx_file.h"
#include "platform/rtl/ascii_case.h"

namespace office {

std::vector<ExportColumn> AllColumns(const dataset::DataSet& rows) {
    std::vector<ExportColumn> columns;
    for (int field = 0; field < rows.fieldCount(); ++field)
        columns.push_back({field, rows.fieldDef(field).name});
    return columns;
}

DataSetSheet::DataSetSheet(const dataset::DataSet& rows, std::vector<ExportColumn> columns)
    : m_rows(rows), m_columns(std::move(columns)) {}

int DataSetSheet::rowCount() const { return 1 + (m_rows.active() ? m_rows.recordCount() : 0); }

SheetCell DataSetSheet::cell(int row, int column) const {
    const ExportColumn& c = m_columns.at(column);
    if (row == 0) return TextCell(c.caption);
    return ToSheetCell(m_rows.valueAt(row, c.field), m_rows.fieldDef(c.field));
}

std::string ExportPath(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? chosen : chosen + ".xls";
}

std::string WriteFailedText(const std::string& path) { return "文件写入失败:" + path; }

void CheckSheetSize(const SheetSource& sheet, const SheetLimits& limits) {
    if (sheet.rowCount() <= limits.rows && sheet.columnCount() <= limits.columns) return;
    throw ExportError("导出的数据超出了" + std::string(limits.format) + "文件的上限(" +
                      std::to_string(limits.rows) + "行," + std::to_string(limits.columns) + "列)");
}

int ExportWorkbook(const SheetSource& sheet, const std::string& path) {
    const std::string lower = rtl::lowerAscii(path);
    if (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".xlsx") == 0)
        return WriteXlsxWorkbook(sheet, path);
    return WriteBiff8Workbook(sheet, path);
}

// --- .xlsx ---

namespace {

// The one sheet of an export.
class XlsxBook {
public:
    explicit XlsxBook(const std::string& path) : m_path(path), m_file(path, options()) {
        if (!m_file.book()) throw ExportError(WriteFailedText(path));
        m_sheet = workbook_add_worksheet(m_file.book(), "Sheet1");
    }

    void write(int row, int column, const SheetCell& cell) {
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.kind) {
            case CellKind::Blank:
                return;
            case CellKind::Number:
                error = m_numbers.write(m_sheet, 1, r, c, cell.number, format(cell));
                break;
            case CellKind::Text: {
                bool cut = cell.cut;
                error = WriteXlsxText(m_sheet, r, c, cell.text, nullptr, cut);
                m_cutCells += cut ? 1 : 0;
                break;
            }
            case CellKind::Boolean:
                error = worksheet_write_boolean(m_sheet, r, c, cell.number != 0, nullptr);
                break;
        }
        if (error != LXW_NO_ERROR) throw ExportError(WriteFailedText(m_path));
    }

    void close() {
        if (!m_file.close() || !m_numbers.apply(m_path)) throw ExportError(WriteFailedText(m_path));
    }

    int cutCells() const { return m_cutCells; }

private:
    static lxw_workbook_options options() {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they are written
        return options;
    }

    lxw_format* format(const SheetCell& cell) {
        return m_file.numberFormat(NumberFormatCode(cell.style, cell.decimals));
    }

    std::string m_path;
    XlsxFile m_file;
    lxw_worksheet* m_sheet = nullptr;
    XlsxExactNumbers m_numbers;
    int m_cutCells = 0;
};

}  // namespace

int WriteXlsxWorkbook(const SheetSource& sheet, const std::string& path) {
    CheckSheetSize(sheet, kXlsxLimits);
    // The library prints numbers with the C library, which would follow the user's locale.
    const ClassicLocale classic;
    XlsxBook book(path);
    for (int row = 0; row < sheet.rowCount(); ++row)
        for (int column = 0; column < sheet.columnCount(); ++column)
            book.write(row, column, sheet.cell(row, column));
    book.close();
    return book.cutCells();
}

}  // namespace office
