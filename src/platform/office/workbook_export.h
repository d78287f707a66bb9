// Exporting a dataset's rows to a spreadsheet file: a header row of captions, then one row per
// record, as .xlsx (Office Open XML) or .xls (BIFF8).
#pragma once

#include <string>
#include <vector>

#include "platform/office/sheet_cell.h"
#include "platform/user_error.h"

namespace dataset {
class DataSet;
}

namespace office {

// A file that could not be written, or rows beyond what the format holds.
class ExportError : public UserError {
public:
    using UserError::UserError;
};

// What a workbook writer reads: a grid of cells, read twice by the .xls writer (its strings
// come before its cells in the file).
class SheetSource {
public:
    virtual ~SheetSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual SheetCell cell(int row, int column) const = 0;
};

// The most rows (the header included) and columns a format holds.
struct SheetLimits {
    int rows;
    int columns;
    const char* format;
};
inline constexpr SheetLimits kXlsLimits{65536, 256, ".xls"};
inline constexpr SheetLimits kXlsxLimits{1048576, 16384, ".xlsx"};
// Throws ExportError when the sheet is larger.
void CheckSheetSize(const SheetSource& sheet, const SheetLimits& limits);
std::string WriteFailedText(const std::string& path);

// A column of the export: the dataset's field and the caption its header shows.
struct ExportColumn {
    int field = 0;
    std::string caption;
    bool operator==(const ExportColumn&) const = default;
};

// Every field under its own name.
std::vector<ExportColumn> AllColumns(const dataset::DataSet& rows);

// The captions, then the dataset's rows in the order it shows them (its cursor stays).
class DataSetSheet final : public SheetSource {
public:
    DataSetSheet(const dataset::DataSet& rows, std::vector<ExportColumn> columns);
    int rowCount() const override;
    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    SheetCell cell(int row, int column) const override;

private:
    const dataset::DataSet& m_rows;
    std::vector<ExportColumn> m_columns;
};

// The file a chosen name is exported to: ".xls" is appended when the file name has no
// extension.
std::string ExportPath(const std::string& chosen);

// ".xlsx" (any case) writes Office Open XML; any other name a BIFF8 .xls workbook. Overwrites
// the file. Returns how many texts were cut to what a cell holds. Throws ExportError.
int ExportWorkbook(const SheetSource& sheet, const std::string& path);
int WriteXlsxWorkbook(const SheetSource& sheet, const std::string& path);

}  // namespace office
