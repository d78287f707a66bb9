// Decoding and encoding of the hex-text cipher.
#include "foundation/hex_text_cipher.h"

#include <cassert>
#include <optional>

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// The value of the pair at `at`; a text that ends after its first digit gives that digit.
std::optional<int> pairValue(std::string_view text, std::size_t at) {
    const std::optional<int> high = hexDigit(text[at]);
    if (!high) return std::nullopt;
    if (at + 1 >= text.size()) return high;
    const std::optional<int> low = hexDigit(text[at + 1]);
    if (!low) return std::nullopt;
    return *high * 16 + *low;
}

std::string_view keyOrDefault(std::string_view key) {
    return key.empty() ? kHexTextDefaultKey : key;
}

const char kHexDigits[] = "0123456789ABCDEF";

void appendPair(std::string& text, int value) {
    text += kHexDigits[value >> 4];
    text += kHexDigits[value & 15];
}

}  // namespace

// Each pair is XORed with the next key byte; the character is the step from the previous
// pair's value, wrapping by 255 rather than 256 (so an equal value gives 255).
std::string DecodeHexText(std::string_view text, std::string_view key) {
    if (text.empty()) return {};
    const std::string_view k = keyOrDefault(key);
    std::optional<int> prev = pairValue(text, 0);
    if (!prev) return std::string(kHexTextFallback);
    std::string result;
    std::size_t j = 0;
    for (std::size_t at = 2; at + 1 < text.size(); at += 2) {
        const std::optional<int> a = pairValue(text, at);
        if (!a) return std::string(kHexTextFallback);
        const int b = *a ^ static_cast<unsigned char>(k[j]);
        j = (j + 1) % k.size();
        const int code = *prev < b ? b - *prev : b - *prev + 255;
        result += static_cast<char>(code & 0xFF);
        prev = a;
    }
    return result;
}

std::string EncodeHexText(std::string_view plain, unsigned char seed, std::string_view key) {
    const std::string_view k = keyOrDefault(key);
    std::string text;
    appendPair(text, seed);
    int prev = seed;
    std::size_t j = 0;
    for (const char c : plain) {
        const int code = static_cast<unsigned char>(c);
        assert(code != 0);
        // The inverse of the step: above prev when the step fits below 256, else wrapped.
        const int b = code <= 255 - prev ? prev + code : code + prev - 255;
        const int a = b ^ static_cast<unsigned char>(k[j]);
        j = (j + 1) % k.size();
        appendPair(text, a);
        prev = a;
    }
    return text;
}
