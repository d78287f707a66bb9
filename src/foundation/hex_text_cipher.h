// The hex-text cipher: a text of hexadecimal pairs, the first a seed, each further pair one
// character chained to the pair before it and mixed with a repeating key.
#pragma once

#include <string>
#include <string_view>

// The key used when the caller gives none: 25 characters.
inline constexpr std::string_view kHexTextDefaultKey = "3141.5926.5358.9793.238.v";
// What a text that is not hexadecimal decodes to: 19 characters.
inline constexpr std::string_view kHexTextFallback = "**hex-text-err-01**";

// Never throws: an empty text gives "", a pair that is not hexadecimal the fallback text; a
// last single digit is ignored. The characters decoded are bytes, which for our own data are
// the bytes of UTF-8 text. An empty key means the default key.
std::string DecodeHexText(std::string_view text, std::string_view key = {});

// The text that DecodeHexText turns back into `plain` with the same key, starting from the
// seed byte. A byte 0 cannot be enciphered: `plain` must not hold one.
std::string EncodeHexText(std::string_view plain, unsigned char seed, std::string_view key = {});
