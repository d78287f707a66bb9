// The cells of one read worksheet, as the readers fill them and Sheet serves them: only the
// cells that hold something, each with its value and the index of its number format in the
// workbook's table. A sheet is held sparse because a workbook names any cell up to the
// format's limits: one value in the last row or column costs no more than one in A1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/office/workbook.h"

namespace office {

// The sheet calendar has two days the real one lacks: day 0 shows as 1900-01-00 and day 60 as
// 1900-02-29. Their values are real dates; the display keeps the sheet's own day. A serial
// below 0 is no day at all (the sheet shows '#'); its value is the serial as the sheet holds it.
enum class SheetDay : std::uint8_t { Real, DayZero, LeapDay, Negative };

struct StoredCell {
    CellValue value;
    std::uint32_t format = 0;  // index into the workbook's format codes
    SheetDay day = SheetDay::Real;
};

// The largest sheet a workbook holds.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

inline bool InsideSheet(int row, int column) {
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

// "单元格超出工作表范围:第<row>行,第<column>列".
std::string OutsideSheetText(int row, int column);

class KeptBudget;
// The workbook's number formats (format_table.h).
class FormatTable;
class NumberFormat;

class SheetData {
public:
    SheetData(std::string name, std::shared_ptr<const FormatTable> formats)
        : m_name(std::move(name)), m_formats(std::move(formats)) {}
    SheetData(const SheetData&) = delete;
    SheetData& operator=(const SheetData&) = delete;

    const std::string& name() const { return m_name; }
    // A reader that finds the sheet to be no worksheet says so; it stores no cells then.
    SheetKind kind() const { return m_kind; }
    void setKind(SheetKind kind) { m_kind = kind; }
    const FormatTable& formats() const { return *m_formats; }
    const std::string& formatCode(std::uint32_t index) const;
    const NumberFormat& format(std::uint32_t index) const;

    // Empty values are not stored; storing one clears the cell. Throws WorkbookError with
    // OutsideSheetText for a cell outside the format's limits.
    void store(int row, int column, StoredCell cell);
    // While a reader fills the sheet, the rows and cells it keeps are charged to the budget
    // before they are taken (the texts' characters are the reader's to charge); null after.
    void keepWithin(KeptBudget* budget) { m_budget = budget; }
    // nullopt for a cell that holds nothing.
    std::optional<StoredCell> find(int row, int column) const;
    UsedRange usedRange() const;
    // Every cell that holds something, row by row, each row from left to right.
    void forEachCell(const std::function<void(int row, int column, const StoredCell&)>& visit) const;

private:
    // A cell as the sheet keeps it, in 24 bytes: a sheet of millions of numbers is mostly
    // these. A text is an index into the sheet's texts, which share the workbook's strings.
    struct PlacedCell {
        int column;
        std::uint32_t format;
        std::uint32_t text;  // Text, Error and Invalid; a Number's digits, or kNoText
        CellType type;
        SheetDay day;
        double number;
    };
    static_assert(sizeof(PlacedCell) == 24);
    static constexpr std::uint32_t kNoText = UINT32_MAX;
    PlacedCell place(int column, StoredCell cell);
    void charge(std::size_t bytes) const;
    template <typename T>
    void chargeGrowth(const std::vector<T>& table) const;
    StoredCell stored(const PlacedCell& placed) const;
    // Readers store a row from left to right, so a cell is appended; one stored out of order
    // leaves the row unsorted until it is read, which keeps hostile orders from costing a
    // shift of the whole row per cell.
    struct Row {
        std::vector<PlacedCell> cells;
        bool sorted = true;
    };

    const Row* sortedRow(int row) const;
    static void sortRow(Row& row);

    std::string m_name;
    SheetKind m_kind = SheetKind::Worksheet;
    std::shared_ptr<const FormatTable> m_formats;
    mutable std::map<int, Row> m_rows;        // by row number
    std::vector<CellText> m_texts;
    // The row the last cell went into: readers store a row's cells one after another.
    Row* m_storeRow = nullptr;
    int m_storeRowNumber = 0;
    mutable std::optional<UsedRange> m_range;  // computed on demand, reset by store()
    KeptBudget* m_budget = nullptr;
};

// Converting a serial as the sheet stores it to a real date serial. In the 1900 date system
// days 1 to 59 are one day behind the real calendar (the system counts a 1900-02-29); in the
// 1904 system day 0 is 1904-01-01.
StoredCell SheetDateCell(double sheetSerial, bool date1904, std::uint32_t format);
// The days a stored date runs ahead of the serial its sheet holds, as SheetDateCell added them:
// 1462 in the 1904 date system, 1 on the 1900 system's days 1 to 59, else 0. Elapsed times
// ([h]:mm:ss) count the sheet's own serial, not the calendar.
int SheetDayOffset(const StoredCell& cell, bool date1904);

// The texts of a workbook that cannot be opened and of a file that is none.
std::string OpenFailedText(const std::string& path);
std::string NotWorkbookText(const std::string& path);
// A cell as a reference writes it: "Sheet1!A1", a sheet name other than letters and digits in
// quotes ('My Sheet'!A1).
std::string CellReference(const std::string& sheet, int row, int column);
// NotWorkbookText naming the cell whose value the file cannot hold:
// "文件不是有效的Excel工作簿:<path>,单元格Sheet1!A1".
std::string BadCellText(const std::string& path, const std::string& sheet, int row, int column);
// NotWorkbookText naming what the file lacks or holds twice: a part the workbook refers to
// (",缺少部件:xl/worksheets/sheet1.xml"), a sheet whose cells it does not hold
// (",找不到工作表的内容:Sheet1"), a part name given to two entries (",部件重复:<part>").
std::string MissingPartText(const std::string& path, const std::string& part);
std::string MissingSheetText(const std::string& path, const std::string& sheet);
std::string RepeatedPartText(const std::string& path, const std::string& part);

// The most bytes the parts of one workbook may unpack to, all together: a file of a few
// kilobytes can unpack to gigabytes. Worksheets are parsed as they unpack, so memory follows
// the cells kept; the limit bounds the time a hostile file takes and still reads some eight
// million ordinary cells.
inline constexpr std::size_t kMaxPackageBytes = std::size_t{128} << 20;
// "工作簿解压后超过128MB的上限:<path>".
std::string TooLargeText(const std::string& path);

}  // namespace office
