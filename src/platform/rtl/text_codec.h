// UTF-8 checks and conversions, and the GB18030 fallback for text files that are not UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// A byte the converter cannot read becomes U+FFFD; conversion never stops early.
std::string gb18030ToUtf8(std::string_view bytes);

// The contents of a text file as UTF-8: a UTF-8 BOM is dropped; bytes that are
// not valid UTF-8 are taken as GB18030.
std::string decodeTextFile(std::string bytes);

// Each byte that does not start a valid sequence counts as one character and
// decodes to U+FFFD, so the functions below agree on what a character is.
std::u32string utf8ToU32(std::string_view text);
std::size_t utf8Length(std::string_view text);

// Byte offset of character `chars` (0-based); the text's size when it is shorter.
std::size_t utf8Offset(std::string_view text, std::size_t chars);

// Surrogates and values above U+10FFFF are written as U+FFFD.
std::string u32ToUtf8(std::u32string_view text);

}  // namespace rtl
