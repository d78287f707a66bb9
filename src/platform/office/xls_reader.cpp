// BIFF workbooks: values through freexl, number formats and truth/error cells from the records.
#include "platform/office/xls_reader.h"

#include <freexl.h>

#include <charconv>

#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/office/xls_records.h"
#include "platform/rtl/date_serial.h"

namespace office {

namespace {

class XlsHandle {
public:
    explicit XlsHandle(const std::string& path) : m_path(path) {
        if (freexl_open(path.c_str(), &m_handle) != FREEXL_OK) {
            if (m_handle) freexl_close(m_handle);
            throw WorkbookError(NotWorkbookText(path));
        }
    }
    ~XlsHandle() { freexl_close(m_handle); }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    const void* get() const { return m_handle; }
    void check(int rc) const {
        if (rc != FREEXL_OK) throw WorkbookError(NotWorkbookText(m_path));
    }

private:
    std::string m_path;
    const void* m_handle = nullptr;
};

// The workbook's number format codes, filled as cells ask for them.
class XlsFormats {
public:
    std::shared_ptr<const FormatTable> table() const { return m_table; }

    std::uint32_t intern(const std::string& code) {
        const std::string wanted = code.empty() ? std::string(kGeneralFormat) : code;
        for (std::uint32_t i = 0; i < m_table->size(); ++i)
            if ((*m_table)[i] == wanted) return i;
        m_table->push_back(wanted);
        m_isDate.push_back(IsDateFormat(wanted));
        return static_cast<std::uint32_t>(m_table->size() - 1);
    }
    bool isDate(std::uint32_t index) const { return m_isDate[index]; }

private:
    std::shared_ptr<FormatTable> m_table =
        std::make_shared<FormatTable>(FormatTable{std::string(kGeneralFormat)});
    std::vector<bool> m_isDate{false};
};

// The code freexl's date kinds fall back to when the records name no date code.
std::string fallbackDateCode(int type) {
    if (type == FREEXL_CELL_DATE) return BuiltinNumberFormat(14);
    if (type == FREEXL_CELL_TIME) return BuiltinNumberFormat(21);
    return "yyyy/m/d h:mm:ss";
}

int digitsAt(std::string_view text, std::size_t at, std::size_t length) {
    int value = 0;
    if (at + length <= text.size())
        std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" as a real date serial.
double serialOf(std::string_view text, int type) {
    double date = 0;
    double time = 0;
    std::size_t timeAt = 0;
    if (type != FREEXL_CELL_TIME) {
        rtl::tryEncodeDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2), date);
        timeAt = 11;
    }
    if (type != FREEXL_CELL_DATE)
        rtl::tryEncodeTime(digitsAt(text, timeAt, 2), digitsAt(text, timeAt + 3, 2),
                           digitsAt(text, timeAt + 6, 2), 0, time);
    return rtl::combineDateTime(date, time);
}

struct XlsContext {
    const XlsHandle& xls;
    const XlsRecords& records;
    XlsFormats& formats;
    bool date1904 = false;
};

StoredCell storedCell(const FreeXL_CellValue& v, const std::string& code, XlsContext& ctx) {
    const std::uint32_t format = ctx.formats.intern(code);
    switch (v.type) {
        case FREEXL_CELL_INT:
        case FREEXL_CELL_DOUBLE: {
            const double n = v.type == FREEXL_CELL_INT ? static_cast<double>(v.value.int_value)
                                                       : v.value.double_value;
            if (ctx.formats.isDate(format)) return SheetDateCell(n, ctx.date1904, format);
            return {{CellType::Number, n, {}}, format};
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return {{CellType::Text, 0, v.value.text_value ? v.value.text_value : ""}, format};
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const std::uint32_t dateFormat =
                ctx.formats.isDate(format) ? format : ctx.formats.intern(fallbackDateCode(v.type));
            return {{CellType::DateTime,
                     serialOf(v.value.text_value ? v.value.text_value : "", v.type),
                     {}},
                    dateFormat};
        }
        default:
            return {};
    }
}

Sheet readSheet(unsigned short index, XlsContext& ctx) {
    const char* name = nullptr;
    ctx.xls.check(freexl_get_worksheet_name(ctx.xls.get(), index, &name));
    auto data = std::make_unique<SheetData>(name ? name : "", ctx.formats.table());
    ctx.xls.check(freexl_select_active_worksheet(ctx.xls.get(), index));
    unsigned int rows = 0;
    unsigned short columns = 0;
    ctx.xls.check(freexl_worksheet_dimensions(ctx.xls.get(), &rows, &columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(ctx.xls.get(), r, c, &value) != FREEXL_OK) continue;
            const int row = static_cast<int>(r) + 1;
            const int column = static_cast<int>(c) + 1;
            const std::string code = ctx.records.formatCode(index, row, column);
            StoredCell cell = storedCell(value, code, ctx);
            // freexl reports truth values and error codes as integers.
            if (const CellValue* exact = ctx.records.boolErr(index, row, column))
                cell.value = *exact;
            if (cell.value.type == CellType::Text && cell.value.text.empty()) continue;
            if (cell.value.type != CellType::Empty) data->store(row, column, std::move(cell));
        }
    }
    return Sheet(std::move(data));
}

}  // namespace

Workbook ReadXlsWorkbook(const std::string& path) {
    const XlsHandle xls(path);
    unsigned int count = 0;
    xls.check(freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count));
    unsigned int dateMode = 0;
    xls.check(freexl_get_info(xls.get(), FREEXL_BIFF_DATEMODE, &dateMode));
    const XlsRecords records = ReadXlsRecords(path);
    XlsFormats formats;
    XlsContext ctx{xls, records, formats, dateMode == FREEXL_BIFF_DATEMODE_1904};
    std::vector<Sheet> sheets;
    for (unsigned int i = 0; i < count; ++i)
        sheets.push_back(readSheet(static_cast<unsigned short>(i), ctx));
    if (sheets.empty()) throw WorkbookError(NotWorkbookText(path));
    return Workbook(path, std::move(sheets), 0);
}

}  // namespace office
