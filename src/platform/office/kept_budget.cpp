// The kept-bytes budget of a workbook being read.
#include "platform/office/kept_budget.h"

#include <algorithm>

namespace office {

std::string TooMuchKeptText(const std::string& path) {
    return "工作簿读入的单元格和文本超过" + std::to_string(kMaxKeptBytes >> 20) +
           "MB的上限:" + path;
}

std::string TooDeepText(const std::string& path) {
    return "工作簿的XML元素嵌套超过" + std::to_string(kMaxElementDepth) + "层的上限:" + path;
}

void KeptBudget::charge(std::size_t bytes) {
    if (bytes > m_left) throw WorkbookError(TooMuchKeptText(m_path));
    m_left -= bytes;
}

void KeptBudget::append(std::string& text, std::string_view more) {
    const std::size_t needed = text.size() + more.size();
    if (needed > text.capacity()) {
        // A string grows to at least twice its room, as the library grows it.
        const std::size_t room = std::max(needed, 2 * text.capacity());
        charge(room - text.capacity() + kAllocationBytes);
        text.reserve(room);
    }
    text.append(more);
}

void KeptBudget::chargeText(const CellText& text) {
    if (text.empty()) return;
    charge(kTextBlockBytes + StringBufferBytes(text.str().size()));
}

}  // namespace office
