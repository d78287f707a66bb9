// BIFF8 records of a one-sheet workbook, written through libgsf into an OLE2 compound file.
#include "platform/office/biff8_writer.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/office/biff8_records.h"

namespace office {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxRecordData = 8224;
constexpr std::uint16_t kUtf16CodePage = 0x04B0;
constexpr int kStyleXfCount = 15;  // XF 0-14 are styles, XF 15 the default cell format
constexpr std::uint16_t kDefaultCellXf = 15;
constexpr std::uint16_t kFirstCustomFormat = 164;
// Excel writes streams of at least this size; smaller ones would go to the mini stream.
constexpr std::size_t kMinStreamSize = 4096;

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
void putDouble(Bytes& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(out, static_cast<std::uint32_t>(bits));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
}

bool fitsOneByte(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// Characters after their option byte: one byte each when every one fits (compressed), else
// UTF-16LE.
void putChars(Bytes& out, const std::u16string& text, bool compressed) {
    for (char16_t c : text) {
        if (compressed)
            out.push_back(static_cast<std::uint8_t>(c));
        else
            put16(out, c);
    }
}

// XLUnicodeString: a 16-bit count, the option byte, the characters.
void putUnicodeString(Bytes& out, const std::u16string& text) {
    const bool compressed = fitsOneByte(text);
    put16(out, static_cast<std::uint16_t>(text.size()));
    out.push_back(compressed ? 0x00 : 0x01);
    putChars(out, text, compressed);
}

// ShortXLUnicodeString: as above with an 8-bit count.
void putShortUnicodeString(Bytes& out, const std::u16string& text) {
    const bool compressed = fitsOneByte(text);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.push_back(compressed ? 0x00 : 0x01);
    putChars(out, text, compressed);
}

void putRecord(Bytes& out, std::uint16_t type, const Bytes& data) {
    put16(out, type);
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

bool highSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Records whose data grows in place, so that a long table can go on in CONTINUE records.
class RecordWriter {
public:
    explicit RecordWriter(Bytes& out) : m_out(out) {}

    void begin(std::uint16_t type) {
        m_header = m_out.size();
        put16(m_out, type);
        put16(m_out, 0);
    }
    void end() {
        const std::size_t size = m_out.size() - m_header - 4;
        m_out[m_header + 2] = static_cast<std::uint8_t>(size);
        m_out[m_header + 3] = static_cast<std::uint8_t>(size >> 8);
    }
    void continued() {
        end();
        begin(kContinue);
    }
    std::size_t space() const { return kMaxRecordData - (m_out.size() - m_header - 4); }
    std::size_t position() const { return m_out.size(); }
    std::size_t offsetInRecord() const { return m_out.size() - m_header; }
    Bytes& out() { return m_out; }

private:
    Bytes& m_out;
    std::size_t m_header = 0;
};

// Each distinct text once; cells refer to it by its index.
class SharedStrings {
public:
    std::uint32_t add(const std::string& text) {
        ++m_total;
        auto [at, added] = m_index.emplace(text, static_cast<std::uint32_t>(m_texts.size()));
        if (added) m_texts.push_back(Utf16(text));
        return at->second;
    }
    std::uint32_t find(const std::string& text) const { return m_index.at(text); }

    // SST with its CONTINUE records, then EXTSST, which points a reader at every bucket's
    // first string by its place in the stream.
    void write(Bytes& out) const {
        const std::size_t bucket = std::max<std::size_t>(8, m_texts.size() / 128 + 1);
        Bytes extsst;
        put16(extsst, static_cast<std::uint16_t>(bucket));
        RecordWriter sst(out);
        sst.begin(kSst);
        put32(out, m_total);
        put32(out, static_cast<std::uint32_t>(m_texts.size()));
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            const bool compressed = fitsOneByte(m_texts[i]);
            const std::size_t unit = compressed ? 1 : 2;
            // A string's count and option byte, with its first character, stay together.
            const std::size_t first =
                !compressed && !m_texts[i].empty() && highSurrogate(m_texts[i][0]) ? 2 * unit
                                                                                   : unit;
            if (sst.space() < 3 + first) sst.continued();
            if (i % bucket == 0) {
                put32(extsst, static_cast<std::uint32_t>(sst.position()));
                put16(extsst, static_cast<std::uint16_t>(sst.offsetInRecord()));
                put16(extsst, 0);
            }
            put16(out, static_cast<std::uint16_t>(m_texts[i].size()));
            out.push_back(compressed ? 0x00 : 0x01);
            writeChars(sst, m_texts[i], compressed);
        }
        sst.end();
        putRecord(out, kExtSst, extsst);
    }

private:
    // Characters that do not fit go on in a CONTINUE record, which starts with the option
    // byte again.
    static void writeChars(RecordWriter& sst, const std::u16string& text, bool compressed) {
        const std::size_t unit = compressed ? 1 : 2;
        std::size_t done = 0;
        while (done < text.size()) {
            std::size_t fit = std::min(text.size() - done, sst.space() / unit);
            // Readers decode each record's characters on their own: a surrogate pair that
            // straddled two records would read as two broken halves.
            if (!compressed && fit > 0 && done + fit < text.size() &&
                highSurrogate(text[done + fit - 1]))
                --fit;
            if (fit == 0) {
                sst.continued();
                sst.out().push_back(compressed ? 0x00 : 0x01);
                continue;
            }
            putChars(sst.out(), text.substr(done, fit), compressed);
            done += fit;
        }
    }

    std::map<std::string, std::uint32_t> m_index;
    std::vector<std::u16string> m_texts;
    std::uint32_t m_total = 0;
};

// The cell formats (XF records) the cells use, one per number format code.
class CellFormats {
public:
    std::uint16_t add(const SheetCell& cell) {
        if (cell.kind != CellKind::Number) return kDefaultCellXf;
        const std::string code = NumberFormatCode(cell.style, cell.decimals);
        if (code.empty()) return kDefaultCellXf;
        auto [at, added] =
            m_xf.emplace(code, static_cast<std::uint16_t>(kDefaultCellXf + 1 + m_codes.size()));
        if (added) m_codes.push_back(code);
        return at->second;
    }
    std::uint16_t find(const SheetCell& cell) const {
        const std::string code =
            cell.kind == CellKind::Number ? NumberFormatCode(cell.style, cell.decimals) : "";
        return code.empty() ? kDefaultCellXf : m_xf.at(code);
    }

    void writeFormats(Bytes& out) const {
        for (std::size_t i = 0; i < m_codes.size(); ++i) {
            Bytes data;
            put16(data, static_cast<std::uint16_t>(kFirstCustomFormat + i));
            putUnicodeString(data, Utf16(m_codes[i]));
            putRecord(out, kFormat, data);
        }
    }
    void writeXfs(Bytes& out) const {
        for (int i = 0; i < kStyleXfCount; ++i) putRecord(out, kXf, xf(0, true));
        putRecord(out, kXf, xf(0, false));
        for (std::size_t i = 0; i < m_codes.size(); ++i)
            putRecord(out, kXf, xf(static_cast<std::uint16_t>(kFirstCustomFormat + i), false));
    }

private:
    // An XF record: font 0, the format, locked; a style XF has no parent (0xFFF), a cell XF
    // has the Normal style (XF 0) and says that its number format is its own.
    static Bytes xf(std::uint16_t format, bool style) {
        Bytes data;
        put16(data, 0);
        put16(data, format);
        put16(data, style ? 0xFFF5 : 0x0001);
        data.push_back(0x20);  // bottom aligned
        data.push_back(0);
        data.push_back(0);
        data.push_back(style ? 0x00 : (format ? 0x04 : 0x00));
        put32(data, 0);  // no borders
        put32(data, 0);
        put16(data, 0x20C0);  // pattern colours: system foreground and background
        return data;
    }

    std::map<std::string, std::uint16_t> m_xf;
    std::vector<std::string> m_codes;
};

Bytes bof(std::uint16_t kind) {
    Bytes data;
    put16(data, kBiff8);
    put16(data, kind);
    put16(data, 0x0DBB);  // build
    put16(data, 0x07CC);  // year
    put32(data, 0);
    put32(data, 0x00000006);  // lowest version that can read it
    return data;
}

Bytes font() {
    Bytes data;
    put16(data, 200);  // 10 points in twips
    put16(data, 0);
    put16(data, 0x7FFF);  // automatic colour
    put16(data, 400);     // normal weight
    put16(data, 0);
    data.push_back(0);
    data.push_back(0);
    data.push_back(0);
    data.push_back(0);
    putShortUnicodeString(data, u"Arial");
    return data;
}

Bytes window1() {
    Bytes data;
    for (std::uint16_t v : {0, 0, 0x3000, 0x1E00, 0x0038, 0, 0, 1, 0x0258}) put16(data, v);
    return data;
}

// The globals: everything but the sheet, whose stream position BOUNDSHEET records.
Bytes globals(const CellFormats& formats, const SharedStrings& strings) {
    Bytes out;
    putRecord(out, kBof, bof(kGlobalsKind));
    Bytes codePage;
    put16(codePage, kUtf16CodePage);
    putRecord(out, kCodePage, codePage);
    putRecord(out, kWindow1, window1());
    putRecord(out, kDate1904, Bytes{0, 0});
    // Font 4 is never used by BIFF readers; five keep the numbering Excel expects.
    for (int i = 0; i < 5; ++i) putRecord(out, kFont, font());
    formats.writeFormats(out);
    formats.writeXfs(out);
    putRecord(out, kStyle, Bytes{0x00, 0x80, 0x00, 0xFF});  // Normal, built in, on XF 0
    Bytes sheet;
    put32(sheet, 0);     // patched below
    sheet.push_back(0);  // visible
    sheet.push_back(0);  // worksheet
    putShortUnicodeString(sheet, u"Sheet1");
    const std::size_t boundSheet = out.size() + 4;
    putRecord(out, kBoundSheet, sheet);
    strings.write(out);
    putRecord(out, kEof, {});
    const auto sheetStart = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[boundSheet + i] = static_cast<std::uint8_t>(sheetStart >> (8 * i));
    return out;
}

Bytes dimensions(const SheetSource& sheet) {
    Bytes data;
    put32(data, 0);
    put32(data, static_cast<std::uint32_t>(sheet.rowCount()));
    put16(data, 0);
    put16(data, static_cast<std::uint16_t>(sheet.columnCount()));
    put16(data, 0);
    return data;
}

Bytes window2() {
    Bytes data;
    put16(data, 0x06B6);  // grid, headers, zeros, default colours, outline, selected, shown
    put16(data, 0);
    put16(data, 0);
    put32(data, 0x40);  // default grid colour
    put16(data, 0);
    put16(data, 0);
    put32(data, 0);
    return data;
}

void putCell(Bytes& out, int row, int column, const SheetCell& cell, const CellFormats& formats,
             const SharedStrings& strings) {
    if (cell.kind == CellKind::Blank) return;
    Bytes data;
    put16(data, static_cast<std::uint16_t>(row));
    put16(data, static_cast<std::uint16_t>(column));
    put16(data, formats.find(cell));
    switch (cell.kind) {
        case CellKind::Number:
            putDouble(data, cell.number);
            return putRecord(out, kNumber, data);
        case CellKind::Text:
            put32(data, strings.find(cell.text));
            return putRecord(out, kLabelSst, data);
        case CellKind::Boolean:
            data.push_back(cell.number != 0 ? 1 : 0);
            data.push_back(0);  // a truth value, not an error code
            return putRecord(out, kBoolErr, data);
        case CellKind::Blank:
            return;
    }
}

// The "Workbook" stream of a new compound file; everything is released however it ends.
class WorkbookStream {
public:
    explicit WorkbookStream(const std::string& path) : m_path(path) {
        gsf_init();
        GError* error = nullptr;
        m_sink = gsf_output_stdio_new(path.c_str(), &error);
        if (error) g_error_free(error);
        if (!m_sink) throw ExportError(WriteFailedText(path));
        m_file = gsf_outfile_msole_new(m_sink);
        if (m_file) m_stream = gsf_outfile_new_child(m_file, "Workbook", FALSE);
        if (!m_stream) throw ExportError(WriteFailedText(path));
    }
    ~WorkbookStream() {
        release(m_stream);
        release(reinterpret_cast<GsfOutput*>(m_file));
        release(m_sink);
    }
    WorkbookStream(const WorkbookStream&) = delete;
    WorkbookStream& operator=(const WorkbookStream&) = delete;

    void write(const Bytes& bytes) {
        if (bytes.empty()) return;
        if (!gsf_output_write(m_stream, bytes.size(), bytes.data()))
            throw ExportError(WriteFailedText(m_path));
        m_written += bytes.size();
    }
    std::size_t written() const { return m_written; }

    // Closes the stream, then the compound file, which writes its directory and closes the
    // file under it.
    void close() {
        bool ok = gsf_output_close(m_stream);
        ok = gsf_output_close(reinterpret_cast<GsfOutput*>(m_file)) && ok;
        if (!gsf_output_is_closed(m_sink)) ok = gsf_output_close(m_sink) && ok;
        if (!ok) throw ExportError(WriteFailedText(m_path));
    }

private:
    static void release(GsfOutput* output) {
        if (!output) return;
        if (!gsf_output_is_closed(output)) gsf_output_close(output);
        g_object_unref(output);
    }

    std::string m_path;
    GsfOutput* m_sink = nullptr;
    GsfOutfile* m_file = nullptr;
    GsfOutput* m_stream = nullptr;
    std::size_t m_written = 0;
};

// Cells are written out in slices of this size, so the sheet is never held whole.
constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

int WriteBiff8Workbook(const SheetSource& sheet, const std::string& path) {
    CheckSheetSize(sheet, kXlsLimits);
    SharedStrings strings;
    CellFormats formats;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.columnCount(); ++column) {
            const SheetCell cell = sheet.cell(row, column);
            if (cell.kind == CellKind::Text) strings.add(cell.text);
            formats.add(cell);
        }
    }
    WorkbookStream stream(path);
    stream.write(globals(formats, strings));
    Bytes out;
    putRecord(out, kBof, bof(kWorksheetKind));
    putRecord(out, kDimensions, dimensions(sheet));
    int cutCells = 0;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.columnCount(); ++column) {
            const SheetCell cell = sheet.cell(row, column);
            cutCells += cell.cut ? 1 : 0;
            putCell(out, row, column, cell, formats, strings);
        }
        if (out.size() >= kFlushSize) {
            stream.write(out);
            out.clear();
        }
    }
    putRecord(out, kWindow2, window2());
    putRecord(out, kEof, {});
    const std::size_t total = stream.written() + out.size();
    if (total < kMinStreamSize) out.resize(out.size() + kMinStreamSize - total, 0);
    stream.write(out);
    stream.close();
    return cutCells;
}

}  // namespace office
