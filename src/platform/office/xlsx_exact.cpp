// Escaped texts and exact doubles for the workbooks written through libxlsxwriter.
#include "platform/office/xlsx_exact.h"

#include <zip.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/office/sheet_cell.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/text_codec.h"

namespace office {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters the library writes as "_xHHHH_" itself.
bool libraryEscapes(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';
}

// The UTF-8 of U+FFFE and U+FFFF, which XML cannot hold.
constexpr std::string_view kNonCharacters[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};

// The escape for a character at `at` that XML cannot hold and the library does not escape:
// NUL, where the library would end the text, and U+FFFE and U+FFFF; with its length in bytes.
// Empty when none is there.
std::string_view ownEscapeAt(const std::string& text, std::size_t at, std::size_t& length) {
    length = 1;
    if (text[at] == '\0') return "_x0000_";
    length = 3;
    if (text.compare(at, 3, kNonCharacters[0]) == 0) return "_xFFFE_";
    if (text.compare(at, 3, kNonCharacters[1]) == 0) return "_xFFFF_";
    length = 0;
    return {};
}

bool needsEscapes(const std::string& text) {
    return text.find("_x") != std::string::npos || text.find('\0') != std::string::npos ||
           text.find(kNonCharacters[0]) != std::string::npos ||
           text.find(kNonCharacters[1]) != std::string::npos;
}

// Readers turn "_xHHHH_" into the character HHHH, scanning from the left. The closing '_' may
// also be the first one of an escape written for a character XML cannot hold.
bool escapeAt(const std::string& text, std::size_t at) {
    std::size_t length = 0;
    if (text[at] != '_' || at + 6 >= text.size() || text[at + 1] != 'x' ||
        (text[at + 6] != '_' && !libraryEscapes(text[at + 6]) &&
         ownEscapeAt(text, at + 6, length).empty()))
        return false;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!isHexDigit(text[i])) return false;
    return true;
}

// libxlsxwriter prints a number as "%.16G" (xlsxwriter/utility.h).
bool libraryPrintsExactly(double value) {
    char text[32];
    const auto printed =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    double back = 0;
    const auto read = std::from_chars(text, printed.ptr, back);
    return read.ec == std::errc() && std::memcmp(&back, &value, sizeof value) == 0;
}

// Copies a worksheet part, putting each noted cell's exact digits into its <v>. The cells are
// noted in the order the library writes them, which is their order in the part.
class SheetPatcher {
public:
    SheetPatcher(const std::vector<XlsxExactNumbers::Noted>& noted, FILE* out)
        : m_noted(noted), m_out(out) {}

    void feed(const char* data, std::size_t size) {
        m_buffer.append(data, size);
        // Past the cell found last, only a tail that may begin the next one waits for more.
        if (!scan()) {
            const std::size_t keep = m_next < m_noted.size() ? needle().size() - 1 : 0;
            if (m_buffer.size() > m_done + keep) put(m_buffer.size() - keep);
        }
        m_buffer.erase(0, m_done);
        m_done = 0;
    }

    // False when a noted cell was not found.
    bool finish() {
        put(m_buffer.size());
        return m_next == m_noted.size() && std::fflush(m_out) == 0 && !std::ferror(m_out);
    }

private:
    std::string needle() const { return "<c r=\"" + m_noted[m_next].reference + "\""; }

    // True when a noted cell begins in the buffer but goes on in the next piece.
    bool scan() {
        while (m_next < m_noted.size()) {
            const std::size_t at = m_buffer.find(needle(), m_done);
            if (at == std::string::npos) return false;
            const std::size_t open = m_buffer.find("<v>", at);
            const std::size_t close = m_buffer.find("</v>", at);
            if (open == std::string::npos || close == std::string::npos || open > close) {
                put(at);
                return true;
            }
            put(open + 3);
            const XlsxExactNumbers::Noted& noted = m_noted[m_next];
            const std::string digits =
                noted.digits.empty() ? rtl::shortestDoubleText(noted.value) : noted.digits;
            std::fwrite(digits.data(), 1, digits.size(), m_out);
            m_done = close;
            ++m_next;
        }
        return false;
    }

    void put(std::size_t upTo) {
        if (upTo <= m_done) return;
        std::fwrite(m_buffer.data() + m_done, 1, upTo - m_done, m_out);
        m_done = upTo;
    }

    const std::vector<XlsxExactNumbers::Noted>& m_noted;
    FILE* m_out;
    std::string m_buffer;
    std::size_t m_done = 0;  // bytes of m_buffer already written out
    std::size_t m_next = 0;
};

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The part rewritten into a temporary file, null on failure.
FILE* patchedPart(zip_t* archive, zip_uint64_t index,
                  const std::vector<XlsxExactNumbers::Noted>& noted) {
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive, index, 0));
    FILE* out = std::tmpfile();
    if (!in || !out) {
        if (out) std::fclose(out);
        return nullptr;
    }
    SheetPatcher patcher(noted, out);
    char chunk[1 << 16];
    zip_int64_t got = 0;
    while ((got = zip_fread(in.get(), chunk, sizeof chunk)) > 0)
        patcher.feed(chunk, static_cast<std::size_t>(got));
    if (got < 0 || !patcher.finish()) {
        std::fclose(out);
        return nullptr;
    }
    std::rewind(out);
    return out;
}

bool replacePart(zip_t* archive, const std::string& part,
                 const std::vector<XlsxExactNumbers::Noted>& noted) {
    const zip_int64_t index = zip_name_locate(archive, part.c_str(), 0);
    if (index < 0) return false;
    FILE* patched = patchedPart(archive, static_cast<zip_uint64_t>(index), noted);
    if (!patched) return false;
    // The source owns the file from here on.
    zip_source_t* source = zip_source_filep(archive, patched, 0, -1);
    if (!source) {
        std::fclose(patched);
        return false;
    }
    if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// The library counts the characters it is given against the cell's limit.
bool fitsCell(const std::string& escaped) {
    return lxw_utf8_strlen(escaped.c_str()) <= kMaxCellChars;
}

// The escaped form of the longest start of the characters that fits a cell. An escape takes up
// to seven characters in place of one, so the start is found by halving, not by cutting the
// excess.
std::string longestFittingStart(const std::u32string& chars) {
    std::size_t fits = 0, tooLong = chars.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (fitsCell(EscapeXlsxText(rtl::u32ToUtf8(chars.substr(0, middle)))))
            fits = middle;
        else
            tooLong = middle;
    }
    return EscapeXlsxText(rtl::u32ToUtf8(chars.substr(0, fits)));
}

}  // namespace

std::string EscapeXlsxText(const std::string& text) {
    if (!needsEscapes(text)) return text;
    std::string out;
    out.reserve(text.size() + 7);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapeAt(text, i)) out += "_x005F";
        std::size_t length = 0;
        const std::string_view own = ownEscapeAt(text, i, length);
        if (own.empty()) {
            out += text[i];
        } else {
            out += own;
            i += length - 1;
        }
    }
    return out;
}

lxw_error WriteXlsxText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                        const std::string& given, lxw_format* format, bool& cut) {
    // Bytes that are no UTF-8 (a column of character set NONE or OCTETS) would leave a part
    // no reader opens; each becomes U+FFFD, as the .xls writer's conversion makes it.
    std::string repaired;
    if (!rtl::isValidUtf8(given)) repaired = rtl::u32ToUtf8(rtl::utf8ToU32(given));
    const std::string& text = repaired.empty() ? given : repaired;
    std::string escaped = EscapeXlsxText(text);
    if (escaped.size() != text.size() && !fitsCell(escaped)) {
        escaped = longestFittingStart(rtl::utf8ToU32(text));
        cut = true;
    }
    return worksheet_write_string(sheet, row, column, escaped.c_str(), format);
}

lxw_error XlsxExactNumbers::write(lxw_worksheet* sheet, int sheetNumber, lxw_row_t row,
                                  lxw_col_t column, double value, lxw_format* format,
                                  const std::string& digits) {
    const lxw_error error = worksheet_write_number(sheet, row, column, value, format);
    if (error == LXW_NO_ERROR && (!digits.empty() || !libraryPrintsExactly(value))) {
        char reference[LXW_MAX_CELL_NAME_LENGTH];
        lxw_rowcol_to_cell(reference, row, column);
        m_sheets[sheetNumber].push_back({reference, value, digits});
    }
    return error;
}

bool XlsxExactNumbers::apply(const std::string& path) const {
    if (m_sheets.empty()) return true;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    if (!archive) return false;
    for (const auto& [number, noted] : m_sheets) {
        const std::string part = "xl/worksheets/sheet" + std::to_string(number) + ".xml";
        if (!replacePart(archive, part, noted)) {
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) == 0) return true;
    zip_discard(archive);
    return false;
}

}  // namespace office
