// Cutting the ends of a text: the blanks of names typed by users and read from the catalog.
#pragma once

#include <string_view>

namespace rtl {

// Spaces only, as the catalog pads CHAR columns.
inline std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The spaces the catalog pads a name's CHAR column with: trailing ones only. A blank that
// begins a name is part of it (" LEAD" and LEAD are two tables).
inline std::string_view cutPadding(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Spaces and every control character (tabs, line ends) at the end of a text.
inline std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// Spaces and every control character (tabs, line ends), as texts from user input carry them.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    return trimTrailingBlanks(text);
}

}  // namespace rtl
