// Where SQL's comments, string literals and quoted identifiers end, read as Firebird's parser
// reads them: one reading for the script splitter's UTF-16 text and the UTF-8 statements whose
// error places the access layer mends.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace rtl {

// Letters, digits, _ and $, and every character outside ASCII: a q just after one of them ends
// a word and opens no q'X...X' literal.
template <typename Char>
bool isSqlWordChar(Char c) {
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// Just past the comment that starts at i, i when none starts there, npos when a block comment
// is left open. A line comment ends before its line break, or at the end of the text.
template <typename Char>
std::size_t skipSqlComment(std::basic_string_view<Char> text, std::size_t i) {
    const auto at = [text](std::size_t k, char c) { return k < text.size() && text[k] == Char(c); };
    if (at(i, '-') && at(i + 1, '-')) {
        std::size_t j = i + 2;
        while (j < text.size() && text[j] != Char('\n') && text[j] != Char('\r')) ++j;
        return j;
    }
    if (at(i, '/') && at(i + 1, '*')) {
        for (std::size_t j = i + 2; j + 1 < text.size(); ++j)
            if (text[j] == Char('*') && text[j + 1] == Char('/')) return j + 2;
        return std::basic_string_view<Char>::npos;
    }
    return i;
}

// The X that closes a q'X...X' literal: the matching bracket of an opening one.
template <typename Char>
Char closingSqlDelimiter(Char open) {
    constexpr char kPairs[][2] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};
    for (const auto& pair : kPairs)
        if (open == Char(pair[0])) return Char(pair[1]);
    return open;
}

// Just past the string literal ('...', q'X...X') or quoted identifier ("...") that starts at i,
// i when none starts there, npos when the text ends inside it. A doubled quote inside reads as
// a closing and an opening one, which skips the same text; inside q'X...X' quotes need no
// doubling, and the literal ends at X' (at the matching bracket for (, [, { and <).
template <typename Char>
std::size_t skipSqlQuoted(std::basic_string_view<Char> text, std::size_t i) {
    constexpr auto npos = std::basic_string_view<Char>::npos;
    const Char c = text[i];
    if (c == Char('\'') || c == Char('"')) {
        const std::size_t close = text.find(c, i + 1);
        return close == npos ? npos : close + 1;
    }
    if ((c != Char('q') && c != Char('Q')) || i + 1 >= text.size() || text[i + 1] != Char('\'') ||
        (i > 0 && isSqlWordChar(text[i - 1])))
        return i;
    if (i + 2 >= text.size()) return npos;
    const Char close[] = {closingSqlDelimiter(text[i + 2]), Char('\'')};
    const std::size_t end = text.find(std::basic_string_view<Char>(close, 2), i + 3);
    return end == npos ? npos : end + 2;
}

// Whether the text ends inside a line comment, strings, quoted identifiers and block comments
// read as the parser reads them: what is written after such a text on its line is commented
// out. A text that ends inside a string or block comment does not end in a line comment.
inline bool endsInSqlLineComment(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const bool lineComment = text[i] == '-' && i + 1 < text.size() && text[i + 1] == '-';
        std::size_t after = skipSqlComment(text, i);
        if (lineComment && after == text.size()) return true;
        if (after == i) after = skipSqlQuoted(text, i);
        if (after == std::string_view::npos) return false;
        i = after == i ? i + 1 : after;
    }
    return false;
}

}  // namespace rtl
