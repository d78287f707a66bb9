// The cells of one read worksheet, as the readers fill them and Sheet serves them: rows of
// cells, each with its value and the index of its number format in the workbook's table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/office/workbook.h"

namespace office {

// The sheet calendar has two days the real one lacks: day 0 shows as 1900-01-00 and day 60 as
// 1900-02-29. Their values are real dates; the display keeps the sheet's own day.
enum class SheetDay : std::uint8_t { Real, DayZero, LeapDay };

struct StoredCell {
    CellValue value;
    std::uint32_t format = 0;  // index into the workbook's format codes
    SheetDay day = SheetDay::Real;
};

// Number format codes, shared by the sheets of one workbook; index 0 is "General".
using FormatTable = std::vector<std::string>;

class SheetData {
public:
    SheetData(std::string name, std::shared_ptr<const FormatTable> formats)
        : m_name(std::move(name)), m_formats(std::move(formats)) {}

    const std::string& name() const { return m_name; }
    const FormatTable& formats() const { return *m_formats; }
    const std::string& formatCode(std::uint32_t index) const;

    // Empty values are not stored; storing one clears the cell.
    void store(int row, int column, StoredCell cell);
    // nullptr for a cell that holds nothing.
    const StoredCell* find(int row, int column) const;
    UsedRange usedRange() const;

private:
    std::string m_name;
    std::shared_ptr<const FormatTable> m_formats;
    std::vector<std::vector<StoredCell>> m_rows;  // m_rows[row - 1][column - 1]
    mutable std::optional<UsedRange> m_range;     // computed on demand, reset by store()
};

// Converting a serial as the sheet stores it to a real date serial. In the 1900 date system
// days 1 to 59 are one day behind the real calendar (the system counts a 1900-02-29); in the
// 1904 system day 0 is 1904-01-01.
StoredCell SheetDateCell(double sheetSerial, bool date1904, std::uint32_t format);

// The texts of a workbook that cannot be opened and of a file that is none.
std::string OpenFailedText(const std::string& path);
std::string NotWorkbookText(const std::string& path);

}  // namespace office
