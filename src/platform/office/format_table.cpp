// A workbook's number formats, parsed once each.
#include "platform/office/format_table.h"

#include "platform/office/kept_budget.h"
#include "platform/office/sheet_cell.h"

namespace office {

namespace {

// A map entry: its node and the code's characters past the string's own room.
std::size_t indexBytes(const std::string& code) {
    constexpr std::size_t kNodeBytes = 56 + kAllocationBytes;
    return kNodeBytes + StringBufferBytes(code.size());
}

}  // namespace

std::string TooLongFormatText(const std::string& path) {
    return "工作簿的数字格式超过" + std::to_string(kMaxFormatChars) + "个字符的上限:" + path;
}

FormatTable::FormatTable(bool date1904) : m_date1904(date1904) {
    m_formats.emplace_back(std::string(kGeneralFormat));
    m_indexOf.emplace(std::string(kGeneralFormat), 0);
}

std::uint32_t FormatTable::intern(const std::string& code, KeptBudget& budget) {
    if (code.empty()) return 0;
    if (Utf16PrefixBytes(code, kMaxFormatChars) < code.size())
        throw WorkbookError(TooLongFormatText(budget.path()));
    const auto found = m_indexOf.find(code);
    if (found != m_indexOf.end()) return found->second;
    NumberFormat format(code);
    budget.charge(format.keptBytes() + indexBytes(code));
    budget.chargeGrowth(m_formats);
    const auto index = static_cast<std::uint32_t>(m_formats.size());
    m_formats.push_back(std::move(format));
    m_indexOf.emplace(code, index);
    return index;
}

const NumberFormat& FormatTable::at(std::uint32_t index) const {
    return index < m_formats.size() ? m_formats[index] : m_formats.front();
}

}  // namespace office
