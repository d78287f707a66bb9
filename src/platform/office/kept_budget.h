// What the readers keep of one workbook, counted as it is kept. A file of a few kilobytes names
// millions of rows, cells or strings, or one sheet part from a thousand sheets: the bytes it
// unpacks to say little about what reading it keeps, so the kept bytes are bounded themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/workbook.h"

namespace office {

// The most bytes the rows, cells and texts of one workbook may keep, all sheets together: the
// eight million numbers the package limit lets through keep some 210 MB.
inline constexpr std::size_t kMaxKeptBytes = std::size_t{224} << 20;
// "工作簿读入的单元格和文本超过224MB的上限:<path>".
std::string TooMuchKeptText(const std::string& path);

// The deepest a workbook part's elements may nest: real parts nest a dozen deep, and the parser
// keeps every element still open.
inline constexpr int kMaxElementDepth = 256;
// "工作簿的XML元素嵌套超过256层的上限:<path>".
std::string TooDeepText(const std::string& path);

// What one allocation of the heap costs besides the bytes asked for.
inline constexpr std::size_t kAllocationBytes = 16;
// The block that holds a cell text of its own, besides characters past the string's own room.
inline constexpr std::size_t kTextBlockBytes = 48 + kAllocationBytes;

// The heap bytes a string of `chars` characters takes: none while they fit in the 15 the
// string holds inside itself, else a buffer for them and their terminator.
inline constexpr std::size_t StringBufferBytes(std::size_t chars) {
    constexpr std::size_t kOwnRoom = 15;
    return chars > kOwnRoom ? chars + 1 + kAllocationBytes : 0;
}

class KeptBudget {
public:
    explicit KeptBudget(std::string path) : m_path(std::move(path)) {}
    KeptBudget(const KeptBudget&) = delete;
    KeptBudget& operator=(const KeptBudget&) = delete;

    // The workbook's path, which its messages name.
    const std::string& path() const { return m_path; }

    // Counts bytes about to be kept; throws WorkbookError with TooMuchKeptText past the limit,
    // before they are taken.
    void charge(std::size_t bytes);

    // Charges the room a full table grows by on its next append: twice what it had.
    template <typename T>
    void chargeGrowth(const std::vector<T>& table) {
        if (table.size() == table.capacity())
            charge(std::max<std::size_t>(table.capacity(), 1) * sizeof(T) + kAllocationBytes);
    }

    // Appends characters to a text being read, charging its growth likewise.
    void append(std::string& text, std::string_view more);

    // A cell text of its own (not one of the workbook's shared strings): its block and its
    // characters.
    void chargeText(const CellText& text);

private:
    std::string m_path;
    std::size_t m_left = kMaxKeptBytes;
};

}  // namespace office
