// Saving and storing an editor's text with the bytes and line breaks it was opened with.
#include "workbench/opened_text.h"

#include <string_view>
#include <utility>

#include "platform/rtl/text_codec.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool firstBreakIsCrLf(const std::string& text) {
    const std::size_t lineFeed = text.find('\n');
    return lineFeed != std::string::npos && lineFeed > 0 && text[lineFeed - 1] == '\r';
}

}  // namespace

OpenedText::OpenedText(std::string original, std::string shown)
    : m_original(std::move(original)),
      m_shown(std::move(shown)),
      m_crlf(firstBreakIsCrLf(m_original)),
      m_byteOrderMark(std::string_view(m_original).starts_with(kByteOrderMark)),
      m_utf8(rtl::isValidUtf8(m_original)) {}

std::string OpenedText::toFile(const std::string& editorText) const {
    if (editorText == m_shown) return m_original;
    // A file's mark is not shown; a stored text keeps its own in the editor.
    const bool addMark = m_byteOrderMark && !editorText.starts_with(kByteOrderMark);
    return std::string(addMark ? kByteOrderMark : std::string_view()) +
           withOriginalBreaks(editorText);
}

std::string OpenedText::toColumn(const std::string& editorText) const {
    // Unchanged UTF-8 keeps even line breaks that differ from its first one.
    if (editorText == m_shown && m_utf8 && !m_byteOrderMark) return m_original;
    return withOriginalBreaks(editorText);
}

std::string OpenedText::withOriginalBreaks(const std::string& editorText) const {
    if (!m_crlf) return editorText;
    std::string text;
    text.reserve(editorText.size() + editorText.size() / 16);
    for (char c : editorText) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}
