// Reading the lexer's UTF-8 text by characters, and character indexes of its bytes.
#include "interpreter/char_positions.h"

#include <algorithm>

#include "platform/rtl/text_codec.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isAscii(unsigned char byte) { return byte < 0x80; }

// ASCII bytes are single characters whatever surrounds them: the common case skips decoding.
std::size_t charLength(std::string_view text, std::size_t byte) {
    if (isAscii(static_cast<unsigned char>(text[byte]))) return 1;
    return rtl::utf8Offset(text.substr(byte, 4), 1);
}

}  // namespace

char32_t CharAt(std::string_view text, std::size_t byte) {
    if (byte >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[byte]);
    if (isAscii(lead)) return lead;
    return rtl::utf8ToU32(text.substr(byte, charLength(text, byte)))[0];
}

std::size_t CharEnd(std::string_view text, std::size_t byte) {
    return byte < text.size() ? byte + charLength(text, byte) : byte + 1;
}

// A byte that is no continuation byte always starts a character (a valid sequence holds only
// its lead), so the character before is the sequence from the nearest such byte when its
// length reaches exactly here, else the single byte before.
char32_t CharBefore(std::string_view text, std::size_t byte) {
    if (byte == 0) return 0;
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, byte); ++back) {
        const auto b = static_cast<unsigned char>(text[byte - back]);
        if ((b & 0xC0) == 0x80) continue;
        if (charLength(text, byte - back) == back) return CharAt(text, byte - back);
        break;
    }
    return U'\uFFFD';
}

std::size_t SkipChars(std::string_view text, std::size_t byte, std::size_t chars) {
    for (; chars > 0 && byte < text.size(); --chars) byte += charLength(text, byte);
    return std::min(byte, text.size());
}

void AppendChars(std::string& out, std::string_view bytes) {
    std::size_t kept = 0;  // the bytes before it are appended
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = charLength(bytes, pos);
        if (length == 1 && !isAscii(static_cast<unsigned char>(bytes[pos]))) {
            out.append(bytes.substr(kept, pos - kept));
            out.append(kReplacement);
            kept = pos + 1;
        }
        pos += length;
    }
    out.append(bytes.substr(kept));
}

CharPositions::CharPositions(std::string_view text) : m_text(text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return isAscii(static_cast<unsigned char>(c)); })) {
        m_chars = text.size();
        return;
    }
    for (std::size_t pos = 0; pos < text.size(); ++m_chars) {
        if (m_chars % kStride == 0) m_strideBytes.push_back(pos);
        pos += charLength(text, pos);
    }
}

std::size_t CharPositions::indexOf(std::size_t byte) const {
    if (m_strideBytes.empty()) return std::min(byte, m_text.size());
    const auto after = std::upper_bound(m_strideBytes.begin(), m_strideBytes.end(), byte);
    const auto stride = static_cast<std::size_t>(after - m_strideBytes.begin()) - 1;
    std::size_t index = stride * kStride;
    for (std::size_t pos = m_strideBytes[stride]; pos < byte && pos < m_text.size(); ++index)
        pos += charLength(m_text, pos);
    return index;
}

std::size_t CharPositions::byteOf(std::size_t index) const {
    if (m_strideBytes.empty()) return std::min(index, m_text.size());
    if (index >= m_chars) return m_text.size();
    const std::size_t stride = index / kStride;
    return SkipChars(m_text, m_strideBytes[stride], index - stride * kStride);
}
