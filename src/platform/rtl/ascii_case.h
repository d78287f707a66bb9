// Case in ASCII only, as names and program text are compared: A-Z and a-z change, every
// other byte (UTF-8 sequences included) stays as it is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace rtl {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lowerAscii(std::string text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

inline std::string upperAscii(std::string text) {
    for (char& c : text) c = asciiUpper(c);
    return text;
}

inline bool sameAsciiNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace rtl
