// Shared text procedures; texts are UTF-8 and characters are Unicode characters.
#include "foundation/text_procs.h"

#include "platform/rtl/text_codec.h"
#include "platform/rtl/ascii_case.h"

std::string ReplaceAllNoCase(std::string_view oldText, std::string_view newText,
                             std::string_view text) {
    if (text.empty() || oldText.empty()) return std::string(text);
    const std::string lowText = rtl::lowerAscii(std::string(text));
    const std::string lowOld = rtl::lowerAscii(std::string(oldText));
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Copying the unmatched stretch and then `newText` is the same as replacing
    // in place and searching again after the inserted text.
    for (std::size_t p = lowText.find(lowOld); p != std::string::npos;
         p = lowText.find(lowOld, from)) {
        out.append(text.substr(from, p - from)).append(newText);
        from = p + oldText.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string TakeLeft(std::string_view text, int n) {
    if (n <= 0) return {};
    return std::string(text.substr(0, rtl::utf8Offset(text, static_cast<std::size_t>(n))));
}

std::string TakeRight(std::string_view text, int n) {
    if (n <= 0) return {};
    const std::size_t length = rtl::utf8Length(text);
    if (static_cast<std::size_t>(n) >= length) return std::string(text);
    return std::string(text.substr(rtl::utf8Offset(text, length - static_cast<std::size_t>(n))));
}

int WidePosFrom(std::u32string_view find, std::u32string_view text, int start) {
    if (find.empty()) return 0;
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (from >= text.size()) return 0;
    const std::size_t p = text.find(find, from);
    return p == std::u32string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int WidePosFrom(std::string_view find, std::string_view text, int start) {
    if (find.empty()) return 0;
    // Byte search lands on character boundaries only when both texts are valid
    // UTF-8; otherwise compare the decoded characters.
    if (!rtl::isValidUtf8(find) || !rtl::isValidUtf8(text)) {
        return WidePosFrom(rtl::utf8ToU32(find), rtl::utf8ToU32(text), start);
    }
    std::size_t from = 0;
    if (start > 1) {
        const auto skip = static_cast<std::size_t>(start) - 1;
        from = rtl::utf8Offset(text, skip);
        if (from >= text.size()) return 0;
    }
    const std::size_t p = text.find(find, from);
    if (p == std::string_view::npos) return 0;
    return static_cast<int>(rtl::utf8Length(text.substr(0, p))) + 1;
}
