// Reading the lexer's UTF-8 text by characters, counted as rtl::utf8ToU32 counts them: a byte
// that starts no valid sequence is one character, U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The character starting at the byte; 0 at or past the end.
char32_t CharAt(std::string_view text, std::size_t byte);
// The byte behind the character starting at the byte.
std::size_t CharEnd(std::string_view text, std::size_t byte);
// The character ending at the byte, which starts a character; 0 at the start.
char32_t CharBefore(std::string_view text, std::size_t byte);
// The byte the given number of characters further on; the text's size when it is shorter.
std::size_t SkipChars(std::string_view text, std::size_t byte, std::size_t chars);

// Appends the bytes as the lexer keeps text: each byte that starts no valid sequence becomes
// U+FFFD, as a round trip through UTF-32 writes it.
void AppendChars(std::string& out, std::string_view bytes);

// Character indexes (0-based) of a text's bytes and back. Only texts with non-ASCII bytes keep
// a table: the byte of every kStride-th character.
class CharPositions {
public:
    explicit CharPositions(std::string_view text);
    std::size_t charCount() const { return m_chars; }
    // The index of the character starting at the byte; the count at the end.
    std::size_t indexOf(std::size_t byte) const;
    // The byte where the character starts; the text's size past the end.
    std::size_t byteOf(std::size_t index) const;

private:
    static constexpr std::size_t kStride = 256;
    std::string_view m_text;
    std::size_t m_chars = 0;
    std::vector<std::size_t> m_strideBytes;  // empty for ASCII text
};
