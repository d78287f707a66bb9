// The word-break characters of SQL text.
#include "workbench/sqledit/word_break.h"

#include <string_view>

namespace {

constexpr std::u16string_view kBreakPunctuation = u"!\"%&'()*+,-./:;<=>?[\\]^`{|}~";

}  // namespace

bool IsWordBreakChar(char16_t c) {
    if (c <= u' ') return true;
    if (c == 167 || c == 176 || c == 180) return true;
    return c < 128 && kBreakPunctuation.find(c) != std::u16string_view::npos;
}
