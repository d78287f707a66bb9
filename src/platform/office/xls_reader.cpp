// BIFF8 workbooks: the globals (sheets, shared strings, number formats, cell styles, date
// system, active sheet), then each worksheet's cell records.
#include "platform/office/xls_reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/office/format_table.h"
#include "platform/office/kept_budget.h"
#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/office/xls_records.h"

namespace office {

namespace {

// A BIFF8 sheet ends at column IV; its 16-bit row numbers cannot pass row 65536.
constexpr int kBiffColumns = 256;

struct BoundSheet {
    std::size_t offset = 0;  // of the sheet's BOF in the stream
    std::string name;
};

struct Globals {
    std::vector<BoundSheet> sheets;
    std::map<std::uint16_t, std::string> codes;  // FORMAT records by id
    std::vector<std::uint16_t> xfFormatIds;      // each cell style's format id
    std::vector<CellText> strings;               // the shared string table, each kept once
    bool date1904 = false;
    std::optional<int> activeTab;
};

void readSharedStrings(BiffReader& in, std::vector<CellText>& strings, KeptBudget& budget) {
    in.skip(4);  // the count of uses
    const std::uint32_t unique = in.u32();
    // The declared count is not trusted for anything: the strings end where the bytes do.
    for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
        CellText text(in.unicodeString());
        budget.chargeGrowth(strings);
        budget.chargeText(text);
        strings.push_back(std::move(text));
    }
}

void readGlobal(const BiffRecord& record, Globals& g, KeptBudget& budget) {
    BiffReader in(record);
    switch (record.type) {
        case kBoundSheet: {
            BoundSheet sheet;
            sheet.offset = in.u32();
            in.skip(2);  // visibility and kind; a chart's BOF says what it is
            sheet.name = in.unicodeString(true);
            g.sheets.push_back(std::move(sheet));
            break;
        }
        case kFormat: {
            const std::uint16_t id = in.u16();
            g.codes[id] = in.unicodeString();
            break;
        }
        case kXf:
            in.skip(2);  // the font
            g.xfFormatIds.push_back(in.u16());
            break;
        case kDate1904:
            g.date1904 = in.u16() != 0;
            break;
        case kWindow1:
            if (g.activeTab) break;
            in.skip(10);
            g.activeTab = in.u16();
            break;
        case kSst:
            readSharedStrings(in, g.strings, budget);
            break;
        default:
            break;
    }
}

// The cell records of one worksheet into its SheetData.
class SheetReader {
public:
    SheetReader(SheetData& data, const Globals& globals, const std::vector<std::uint32_t>& xfFormat,
                const FormatTable& formats, KeptBudget& budget)
        : m_data(data),
          m_globals(globals),
          m_xfFormat(xfFormat),
          m_formats(formats),
          m_budget(budget) {}

    void record(const BiffRecord& r) {
        BiffReader in(r);
        switch (r.type) {
            case kNumber: {
                const Place p = place(in);
                number(p, in.f64());
                break;
            }
            case kRk: {
                const Place p = place(in);
                number(p, rkValue(in.u32()));
                break;
            }
            case kMulRk:
                mulRk(r, in);
                break;
            case kLabelSst: {
                const Place p = place(in);
                const std::uint32_t index = in.u32();
                if (index >= m_globals.strings.size()) throw badCell(p);
                text(p, m_globals.strings[index]);
                break;
            }
            case kLabel:
            case kRString: {
                const Place p = place(in);
                text(p, ownText(in.unicodeString()));
                break;
            }
            case kBoolErr: {
                const Place p = place(in);
                const std::uint8_t value = in.u8();
                if (in.u8())
                    store(p, {CellType::Error, 0, ownText(errorCode(value))});
                else
                    store(p, boolean(value));
                break;
            }
            case kFormula:
                formula(in);
                return;
            case kString:
                if (m_pendingText) text(*m_pendingText, ownText(in.unicodeString()));
                break;
            default:
                return;  // records between a formula and its STRING keep it waiting
        }
        m_pendingText.reset();
    }

private:
    struct Place {
        int row;
        int column;
        std::uint16_t xf;
    };

    static Place place(BiffReader& in) {
        Place p{};
        p.row = in.u16() + 1;
        p.column = in.u16() + 1;
        p.xf = in.u16();
        if (p.column > kBiffColumns) throw BiffCorrupt{};
        return p;
    }

    // An RK number: 30 bits of an integer or of a double's high bits, maybe hundredths.
    static double rkValue(std::uint32_t rk) {
        double value = 0;
        if (rk & 0x02) {
            value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
        } else {
            const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return (rk & 0x01) ? value / 100 : value;
    }

    static std::string errorCode(std::uint8_t code) {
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

    void mulRk(const BiffRecord& r, BiffReader& in) {
        const std::size_t size = r.parts.front().size();
        if (size < 6) throw BiffCorrupt{};
        const int row = in.u16() + 1;
        const int firstColumn = in.u16() + 1;
        // Style and number pairs of 6 bytes, then the last column.
        const std::size_t count = (size - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
            const Place p{row, firstColumn + static_cast<int>(i), in.u16()};
            if (p.column > kBiffColumns) throw BiffCorrupt{};
            number(p, rkValue(in.u32()));
        }
    }

    // The value a formula had when the file was saved; a text result follows in a STRING.
    void formula(BiffReader& in) {
        const Place p = place(in);
        std::array<std::uint8_t, 8> result{};
        for (auto& byte : result) byte = in.u8();
        m_pendingText.reset();
        if (result[6] != 0xFF || result[7] != 0xFF) {
            double value = 0;
            std::memcpy(&value, result.data(), sizeof value);
            return number(p, value);
        }
        switch (result[0]) {
            case 0:
                m_pendingText = p;
                break;
            case 1:
                store(p, boolean(result[2]));
                break;
            case 2:
                store(p, {CellType::Error, 0, ownText(errorCode(result[2]))});
                break;
            default:
                break;  // an empty text
        }
    }

    BiffCorrupt badCell(const Place& p) const { return {m_data.name(), p.row, p.column}; }

    // A text this cell alone holds.
    CellText ownText(std::string text) {
        CellText kept(std::move(text));
        m_budget.chargeText(kept);
        return kept;
    }

    void number(const Place& p, double value) {
        if (!std::isfinite(value)) throw badCell(p);
        const std::uint32_t format = formatOf(p.xf);
        if (m_formats.isDate(format))
            return m_data.store(p.row, p.column, SheetDateCell(value, m_globals.date1904, format));
        m_data.store(p.row, p.column, StoredCell{{CellType::Number, value, {}}, format});
    }

    // A boolean is 1 or 0; another byte is kept as its number, for the transfer to refuse.
    CellValue boolean(std::uint8_t value) {
        if (value > 1) return {CellType::InvalidBoolean, 0, ownText(std::to_string(value))};
        return {CellType::Boolean, static_cast<double>(value), {}};
    }

    void text(const Place& p, CellText value) {
        if (!value.empty()) store(p, {CellType::Text, 0, std::move(value)});
    }

    void store(const Place& p, CellValue value) {
        m_data.store(p.row, p.column, StoredCell{std::move(value), formatOf(p.xf)});
    }

    std::uint32_t formatOf(std::uint16_t xf) const {
        return xf < m_xfFormat.size() ? m_xfFormat[xf] : 0;
    }

    SheetData& m_data;
    const Globals& m_globals;
    const std::vector<std::uint32_t>& m_xfFormat;
    const FormatTable& m_formats;
    KeptBudget& m_budget;
    std::optional<Place> m_pendingText;
};

// Each cell style's index in the format table.
std::vector<std::uint32_t> styleFormats(const Globals& g, FormatTable& formats,
                                        KeptBudget& budget) {
    std::map<std::uint16_t, std::uint32_t> custom;  // FORMAT id -> index in the table
    for (const auto& [id, code] : g.codes) custom[id] = formats.intern(code, budget);
    std::vector<std::uint32_t> out;
    out.reserve(g.xfFormatIds.size());
    for (const std::uint16_t id : g.xfFormatIds) {
        const auto found = custom.find(id);
        out.push_back(found != custom.end() ? found->second
                                            : formats.intern(BuiltinNumberFormat(id), budget));
    }
    return out;
}

bool isBof(const BiffRecord& record, std::uint16_t kind) {
    if (record.type != kBof) return false;
    BiffReader in(record);
    return in.u16() == kBiff8 && in.u16() == kind;
}

// What the substream a sheet's BOF opens holds. A dialog sheet opens as a worksheet does and
// says what it is in its WSBOOL record; a macro sheet (0x0040), or a module sheet of older
// versions (0x0006), holds macros.
SheetKind sheetKindOf(const BiffRecord& bof) {
    BiffReader in(bof);
    in.skip(2);
    switch (in.u16()) {
        case kWorksheetKind:
            return SheetKind::Worksheet;
        case kChartKind:
            return SheetKind::Chart;
        default:
            return SheetKind::Macro;
    }
}

// A worksheet's WSBOOL whose fDialog bit is set makes it a dialog sheet.
bool isDialogSheet(const BiffRecord& wsBool) {
    constexpr std::uint16_t kDialogBit = 0x0010;
    return BiffReader(wsBool).u16() & kDialogBit;
}

Workbook readBook(const std::string& path) {
    const std::string stream = ReadWorkbookStream(path);
    BiffRecords records(stream);
    BiffRecord record;
    if (!records.next(record) || !isBof(record, kGlobalsKind)) throw BiffCorrupt{};
    KeptBudget budget(path);
    Globals globals;
    while (records.next(record) && record.type != kEof) readGlobal(record, globals, budget);
    if (globals.sheets.empty()) throw BiffCorrupt{};

    const auto formats = std::make_shared<FormatTable>(globals.date1904);
    const std::vector<std::uint32_t> xfFormat = styleFormats(globals, *formats, budget);
    std::vector<std::unique_ptr<SheetData>> data;
    std::vector<SheetReader> readers;
    std::unordered_map<std::size_t, std::size_t> sheetAt;  // BOF offset -> sheet index
    data.reserve(globals.sheets.size());
    readers.reserve(globals.sheets.size());
    for (std::size_t i = 0; i < globals.sheets.size(); ++i) {
        data.push_back(std::make_unique<SheetData>(globals.sheets[i].name, formats));
        data.back()->keepWithin(&budget);
        readers.emplace_back(*data.back(), globals, xfFormat, *formats, budget);
        sheetAt[globals.sheets[i].offset] = i;
    }

    // Substreams nest (a chart inside a worksheet has its own BOF and EOF, and its own cell
    // records for the series' values): only a worksheet's own level is read.
    int depth = 0;
    SheetData* currentSheet = nullptr;
    SheetReader* current = nullptr;  // while the current sheet is a worksheet whose cells are read
    std::vector<bool> begun(globals.sheets.size(), false);
    while (records.next(record)) {
        if (record.type == kBof) {
            if (depth++ == 0) {
                const auto found = sheetAt.find(record.offset);
                currentSheet = nullptr;
                current = nullptr;
                if (found == sheetAt.end()) continue;
                begun[found->second] = true;
                currentSheet = data[found->second].get();
                currentSheet->setKind(sheetKindOf(record));
                if (isBof(record, kWorksheetKind)) current = &readers[found->second];
            }
        } else if (record.type == kEof) {
            if (depth > 0 && --depth == 0) {
                currentSheet = nullptr;
                current = nullptr;
            }
        } else if (depth == 1 && currentSheet && record.type == kWsBool) {
            if (isDialogSheet(record)) {
                currentSheet->setKind(SheetKind::Dialog);
                current = nullptr;
            }
        } else if (depth == 1 && current) {
            current->record(record);
        }
    }

    // A sheet whose place holds no substream of its own (inside the globals, or past them
    // where none begins) is missing, not empty.
    for (std::size_t i = 0; i < begun.size(); ++i)
        if (!begun[i]) throw WorkbookError(MissingSheetText(path, globals.sheets[i].name));

    std::vector<Sheet> sheets;
    for (auto& d : data) {
        d->keepWithin(nullptr);
        sheets.emplace_back(std::move(d));
    }
    return Workbook(path, std::move(sheets), globals.activeTab.value_or(0));
}

}  // namespace

Workbook ReadXlsWorkbook(const std::string& path) {
    try {
        return readBook(path);
    } catch (const BiffCorrupt& corrupt) {
        throw WorkbookError(corrupt.row
                                ? BadCellText(path, corrupt.sheet, corrupt.row, corrupt.column)
                                : NotWorkbookText(path));
    }
}

}  // namespace office
