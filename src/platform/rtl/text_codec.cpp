// UTF-8 checks and conversions, and the GB18030 fallback for text files that are not UTF-8.
#include "platform/rtl/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace rtl {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reads the sequence at `pos`; returns its length and sets `cp`, or returns 0
// when the byte at `pos` does not start a valid sequence.
std::size_t decodeAt(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t len;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    cp = value;
    return len;
}

// Length of the character at `pos`, one for a byte that starts no valid sequence.
std::size_t stepAt(std::string_view text, std::size_t pos) {
    char32_t ignored;
    const std::size_t len = decodeAt(text, pos, ignored);
    return len == 0 ? 1 : len;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("Text conversion from ") + from +
                                     " is not available");
        }
    }
    ~IconvHandle() { iconv_close(m_cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

bool isValidUtf8(std::string_view text) {
    char32_t ignored;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = decodeAt(text, pos, ignored);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

std::string gb18030ToUtf8(std::string_view bytes) {
    IconvHandle cd("UTF-8", "GB18030");
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[4096];
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or a sequence cut off at the end: mark the byte and go on after it.
        appendUtf8(out, kReplacement);
        ++in;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string decodeTextFile(std::string bytes) {
    if (bytes.starts_with(kUtf8Bom)) bytes.erase(0, kUtf8Bom.size());
    if (isValidUtf8(bytes)) return bytes;
    return gb18030ToUtf8(bytes);
}

std::u32string utf8ToU32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        const std::size_t len = decodeAt(text, pos, cp);
        out += len == 0 ? kReplacement : cp;
        pos += len == 0 ? 1 : len;
    }
    return out;
}

std::size_t utf8Length(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of ASCII, most of most texts, eight bytes at a time: each byte is a character.
        std::uint64_t eight = 0;
        while (pos + sizeof eight <= text.size() &&
               (std::memcpy(&eight, text.data() + pos, sizeof eight), (eight & kHighBits) == 0)) {
            pos += sizeof eight;
            count += sizeof eight;
        }
        if (pos == text.size()) break;
        pos += stepAt(text, pos);
        ++count;
    }
    return count;
}

std::size_t utf8Offset(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    for (; chars > 0 && pos < text.size(); --chars) pos += stepAt(text, pos);
    return pos;
}

std::string u32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) appendUtf8(out, cp);
    return out;
}

}  // namespace rtl
