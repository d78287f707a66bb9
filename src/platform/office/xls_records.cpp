// A walk over the records of a BIFF8 "Workbook" stream, read through libgsf, that keeps only
// cell styles, number formats and truth/error cells.
#include "platform/office/xls_records.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <map>

#include "platform/office/number_format.h"
#include "platform/rtl/text_codec.h"

namespace office {

namespace {

enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kXf = 0x00E0,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kRk = 0x027E,
    kBof = 0x0809,
    kFormat = 0x041E,
};

std::uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t u32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2))
                                                        << 16;
}

// An XLUnicodeString: 16-bit count, a flag byte, then Latin-1 bytes or UTF-16LE units.
std::string unicodeString(const std::string& b, std::size_t at, std::size_t end) {
    if (at + 3 > end) return {};
    const std::size_t count = u16(b, at);
    const bool wide = (b[at + 2] & 1) != 0;
    std::size_t p = at + 3;
    std::u32string out;
    for (std::size_t i = 0; i < count && p + (wide ? 2 : 1) <= end; ++i) {
        std::uint32_t code = wide ? u16(b, p) : static_cast<unsigned char>(b[p]);
        p += wide ? 2 : 1;
        if (wide && code >= 0xD800 && code < 0xDC00 && p + 2 <= end) {
            code = 0x10000 + ((code - 0xD800) << 10) + (u16(b, p) - 0xDC00);
            p += 2, ++i;
        }
        out += static_cast<char32_t>(code);
    }
    return rtl::u32ToUtf8(out);
}

std::string errorCode(unsigned char code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        default:
            return "#N/A";
    }
}

std::string workbookStream(const std::string& path) {
    gsf_init();
    std::string bytes;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), nullptr);
    if (!file) return bytes;
    GsfInfile* ole = gsf_infile_msole_new(file, nullptr);
    if (ole) {
        GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
        if (stream) {
            bytes.resize(static_cast<std::size_t>(gsf_input_size(stream)));
            if (!gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
                bytes.clear();
            g_object_unref(stream);
        }
        g_object_unref(ole);
    }
    g_object_unref(file);
    return bytes;
}

class RecordWalk {
public:
    explicit RecordWalk(XlsRecords& out) : m_out(out) {}

    void record(const std::string& b, std::size_t offset, std::uint16_t type, std::size_t at,
                std::size_t length) {
        if (const auto sheet = m_sheetAt.find(offset); sheet != m_sheetAt.end())
            m_sheet = sheet->second;
        if (type == kBoundSheet && length >= 6 && b[at + 5] == 0) {
            m_sheetAt[u32(b, at)] = static_cast<int>(m_out.sheets.size());
            m_out.sheets.emplace_back();
        } else if (type == kFormat && length >= 2) {
            m_codes[u16(b, at)] = unicodeString(b, at + 2, at + length);
        } else if (type == kXf && length >= 4) {
            m_xfFormats.push_back(u16(b, at + 2));
        } else if (m_sheet >= 0 && length >= 6) {
            cell(b, type, at, length);
        }
    }

    void finish() {
        for (const std::uint16_t id : m_xfFormats) {
            const auto custom = m_codes.find(id);
            m_out.formatOfXf.push_back(custom != m_codes.end() ? custom->second
                                                               : BuiltinNumberFormat(id));
        }
    }

private:
    void cell(const std::string& b, std::uint16_t type, std::size_t at, std::size_t length) {
        auto& sheet = m_out.sheets[static_cast<std::size_t>(m_sheet)];
        const int row = u16(b, at) + 1;
        switch (type) {
            case kNumber:
            case kLabel:
            case kLabelSst:
            case kRk:
            case kFormula:
            case kBoolErr:
                sheet.xfOfCell[XlsCellKey(row, u16(b, at + 2) + 1)] = u16(b, at + 4);
                break;
            case kMulRk:
                for (std::size_t p = at + 4, column = u16(b, at + 2) + 1u; p + 6 <= at + length - 2;
                     p += 6, ++column)
                    sheet.xfOfCell[XlsCellKey(row, static_cast<int>(column))] = u16(b, p);
                break;
            default:
                break;
        }
        if (type == kBoolErr && length >= 8) {
            const auto value = static_cast<unsigned char>(b[at + 6]);
            sheet.boolErr[XlsCellKey(row, u16(b, at + 2) + 1)] =
                b[at + 7] ? CellValue{CellType::Error, 0, errorCode(value)}
                          : CellValue{CellType::Boolean, value ? 1.0 : 0.0, {}};
        }
    }

    XlsRecords& m_out;
    std::map<std::size_t, int> m_sheetAt;  // stream offset of a worksheet's BOF -> its index
    std::map<std::uint16_t, std::string> m_codes;
    std::vector<std::uint16_t> m_xfFormats;
    int m_sheet = -1;
};

}  // namespace

std::string XlsRecords::formatCode(std::size_t sheet, int row, int column) const {
    if (sheet >= sheets.size()) return {};
    const auto xf = sheets[sheet].xfOfCell.find(XlsCellKey(row, column));
    if (xf == sheets[sheet].xfOfCell.end() || xf->second >= formatOfXf.size()) return {};
    return formatOfXf[xf->second];
}

const CellValue* XlsRecords::boolErr(std::size_t sheet, int row, int column) const {
    if (sheet >= sheets.size()) return nullptr;
    const auto found = sheets[sheet].boolErr.find(XlsCellKey(row, column));
    return found == sheets[sheet].boolErr.end() ? nullptr : &found->second;
}

XlsRecords ReadXlsRecords(const std::string& path) {
    const std::string b = workbookStream(path);
    XlsRecords records;
    // Only BIFF8 (version 0x0600) has the record layouts read here.
    if (b.size() < 8 || u16(b, 0) != kBof || u16(b, 4) != 0x0600) return records;
    RecordWalk walk(records);
    for (std::size_t p = 0; p + 4 <= b.size();) {
        const std::uint16_t type = u16(b, p);
        const std::size_t length = u16(b, p + 2);
        if (p + 4 + length > b.size()) break;
        walk.record(b, p, type, p + 4, length);
        p += 4 + length;
    }
    walk.finish();
    return records;
}

}  // namespace office
