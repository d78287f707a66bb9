// BIFF8 records read from the compound file through libgsf, with bounds checked on every read.
#include "platform/office/xls_records.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/rtl/text_codec.h"

namespace office {

namespace {

// Unreferences a GObject when it goes.
template <typename T>
class GsfRef {
public:
    explicit GsfRef(T* object) : m_object(object) {}
    ~GsfRef() {
        if (m_object) g_object_unref(m_object);
    }
    GsfRef(const GsfRef&) = delete;
    GsfRef& operator=(const GsfRef&) = delete;
    T* get() const { return m_object; }

private:
    T* m_object;
};

}  // namespace

std::string ReadWorkbookStream(const std::string& path) {
    gsf_init();
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error) throw BiffCorrupt{};
    const GsfRef<GsfInput> file(gsf_input_stdio_new(path.c_str(), nullptr));
    if (!file.get()) throw BiffCorrupt{};
    const GsfRef<GsfInfile> ole(gsf_infile_msole_new(file.get(), nullptr));
    if (!ole.get()) throw BiffCorrupt{};
    // BIFF5 and older keep a "Book" stream: only BIFF8 is read.
    const GsfRef<GsfInput> stream(gsf_infile_child_by_name(ole.get(), "Workbook"));
    if (!stream.get()) throw BiffCorrupt{};
    // A stream lies inside the file: a larger declared size is forged.
    const gsf_off_t declared = gsf_input_size(stream.get());
    if (declared < 0 || static_cast<std::uintmax_t>(declared) > fileSize) throw BiffCorrupt{};
    std::string bytes;
    guint8 chunk[64 * 1024];
    for (gsf_off_t left = declared; left > 0;) {
        const auto count = static_cast<std::size_t>(std::min<gsf_off_t>(left, sizeof chunk));
        if (!gsf_input_read(stream.get(), count, chunk)) throw BiffCorrupt{};
        bytes.append(reinterpret_cast<const char*>(chunk), count);
        left -= static_cast<gsf_off_t>(count);
    }
    return bytes;
}

std::uint16_t BiffU16(std::string_view body, std::size_t at) {
    if (at + 2 > body.size()) throw BiffCorrupt{};
    return static_cast<std::uint16_t>(static_cast<unsigned char>(body[at]) |
                                      static_cast<unsigned char>(body[at + 1]) << 8);
}

bool BiffRecords::next(BiffRecord& record) {
    if (m_at + 4 > m_stream.size()) return false;
    record.type = BiffU16(m_stream, m_at);
    record.offset = m_at;
    record.parts.clear();
    // A CONTINUE with nothing before it to continue stands as a record of its own.
    do {
        const std::size_t length = BiffU16(m_stream, m_at + 2);
        if (m_at + 4 + length > m_stream.size()) throw BiffCorrupt{};
        record.parts.push_back(m_stream.substr(m_at + 4, length));
        m_at += 4 + length;
    } while (record.type != kContinue && m_at + 4 <= m_stream.size() &&
             BiffU16(m_stream, m_at) == kContinue);
    return true;
}

std::string_view BiffReader::current() {
    while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) ++m_part, m_at = 0;
    if (m_part >= m_parts.size()) throw BiffCorrupt{};
    return m_parts[m_part];
}

bool BiffReader::atEnd() {
    while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) ++m_part, m_at = 0;
    return m_part >= m_parts.size();
}

std::uint8_t BiffReader::u8() { return static_cast<std::uint8_t>(current()[m_at++]); }

std::uint16_t BiffReader::u16() {
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | u8() << 8);
}

std::uint32_t BiffReader::u32() {
    const std::uint32_t low = u16();
    return low | static_cast<std::uint32_t>(u16()) << 16;
}

double BiffReader::f64() {
    std::uint64_t bits = u32();
    bits |= static_cast<std::uint64_t>(u32()) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BiffReader::skip(std::size_t count) {
    while (count > 0) {
        const std::string_view part = current();
        const std::size_t step = std::min(count, part.size() - m_at);
        m_at += step;
        count -= step;
    }
}

std::string BiffReader::unicodeString(bool shortCount) {
    const std::size_t count = shortCount ? u8() : u16();
    const std::uint8_t flags = u8();
    bool wide = (flags & 0x01) != 0;
    const std::size_t runs = (flags & 0x08) ? u16() : 0;
    const std::size_t phonetic = (flags & 0x04) ? u32() : 0;
    std::u32string text;
    char32_t high = 0;  // a surrogate waiting for its low half
    for (std::size_t i = 0; i < count; ++i) {
        // Characters that go on in the next part: it starts with their width.
        if (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            current();
            wide = (u8() & 0x01) != 0;
        }
        char32_t unit = wide ? u16() : u8();
        // A half without its partner stays in the text, where UTF-8 shows it as U+FFFD.
        if (high && !(unit >= 0xDC00 && unit < 0xE000)) text += std::exchange(high, 0);
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (high) unit = 0x10000 + ((std::exchange(high, 0) - 0xD800) << 10) + (unit - 0xDC00);
        text += unit;
    }
    if (high) text += high;
    skip(runs * 4 + phonetic);
    return rtl::u32ToUtf8(text);
}

}  // namespace office
