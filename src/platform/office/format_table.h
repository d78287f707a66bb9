// The number formats of one workbook, shared by its sheets: each distinct code kept once, parsed
// once and charged to the workbook's kept bytes, with the date system its serials count in. They
// go with the workbook: nothing of a hostile file's codes outlives it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/office/number_format.h"

namespace office {

class KeptBudget;

// The longest number format code, in characters, as spreadsheet programs keep it: a few
// kilobytes of a file may hold a code of millions of characters.
inline constexpr std::size_t kMaxFormatChars = 255;
// "工作簿的数字格式超过255个字符的上限:<path>".
std::string TooLongFormatText(const std::string& path);

class FormatTable {
public:
    explicit FormatTable(bool date1904 = false);

    // The index of `code`, added when new ("" stands for General). Throws WorkbookError with
    // TooLongFormatText for a code past kMaxFormatChars, or TooMuchKeptText once the parsed
    // codes pass the budget.
    std::uint32_t intern(const std::string& code, KeptBudget& budget);
    // Index 0 is General; so is an index past the table.
    const NumberFormat& at(std::uint32_t index) const;
    bool isDate(std::uint32_t index) const { return at(index).isDate(); }
    std::size_t size() const { return m_formats.size(); }
    bool date1904() const { return m_date1904; }

private:
    std::vector<NumberFormat> m_formats;
    std::unordered_map<std::string, std::uint32_t> m_indexOf;
    bool m_date1904;
};

}  // namespace office
