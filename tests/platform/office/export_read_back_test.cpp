// Awkward values exported to both formats read back exactly: through our own readers and
// through other programs' (openpyxl for .xlsx, xlrd for .xls; see read_workbook.py).
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"
#include "platform/office/workbook.h"
#include "platform/office/workbook_export.h"
#include "platform/rtl/date_serial.h"
#include "support/field_def_builder.h"
#include "support/temp_database.h"

using fb::DataType;
using fb::Value;
using office::CellType;
using office::CellValue;
using testing_support::field;

namespace {

// Firebird keeps times in 1/10,000 s.
double timeOfDay(long long ticks) { return static_cast<double>(ticks) / 864000000.0; }
double stamp(int year, int month, int day, long long ticks) {
    return rtl::encodeDate(year, month, day) + timeOfDay(ticks);
}
constexpr long long kTicksAt123456 = (12 * 3600 + 34 * 60 + 56) * 10000LL;
constexpr long long kLastTick = 864000000 - 1;

struct Case {
    const char* what;
    DataType type;
    Value value;
    CellValue read;  // what every reader finds
};

CellValue number(double v) { return {CellType::Number, v, {}}; }
CellValue dated(double v) { return {CellType::DateTime, v, {}}; }
CellValue text(std::string v) { return {CellType::Text, 0, std::move(v)}; }

std::string repeated(const std::string& piece, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += piece;
    return result;
}

std::vector<Case> awkwardCases() {
    const double largest = std::numeric_limits<double>::max();
    const std::int64_t bigLargest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t bigSmallest = std::numeric_limits<std::int64_t>::min();
    return {
        {"largest double", DataType::Double, Value::real(largest), number(largest)},
        {"lowest double", DataType::Double, Value::real(-largest), number(-largest)},
        {"smallest denormal", DataType::Double, Value::real(5e-324), number(5e-324)},
        {"smallest normal", DataType::Double, Value::real(2.2250738585072014e-308),
         number(2.2250738585072014e-308)},
        {"17 digits", DataType::Double, Value::real(0.30000000000000004),
         number(0.30000000000000004)},
        {"pi", DataType::Double, Value::real(3.141592653589793), number(3.141592653589793)},
        {"17 digits, large", DataType::Double, Value::real(1.2345678901234567e300),
         number(1.2345678901234567e300)},
        {"escape-like text", DataType::String, Value::text("_x0041_"), text("_x0041_")},
        {"escapes inside", DataType::String, Value::text("a_x004a_b_x0041_x0042_"),
         text("a_x004a_b_x0041_x0042_")},
        {"an escaped escape", DataType::String, Value::text("_x005F_x0041_"),
         text("_x005F_x0041_")},
        {"almost escapes", DataType::String, Value::text("_x00G1_ _X0041_ _x041_ _x0041"),
         text("_x00G1_ _X0041_ _x041_ _x0041")},
        {"control characters", DataType::String, Value::text("\x01tab\tline\r\nend\x1f"),
         text("\x01tab\tline\r\nend\x1f")},
        {"escape-like before a control character", DataType::String,
         Value::text("_x12AB\x01_x0041\r"), text("_x12AB\x01_x0041\r")},
        {"nul and noncharacters", DataType::String,
         Value::text(std::string("a\0b\xEF\xBF\xBE_x0041\xEF\xBF\xBF", 15)),
         text(std::string("a\0b\xEF\xBF\xBE_x0041\xEF\xBF\xBF", 15))},
        {"bytes that are no UTF-8", DataType::FixedChar, Value::text("\xFF\x80" "a\xC3"),
         text("\uFFFD\uFFFDa\uFFFD")},
        {"blanks around", DataType::String, Value::text("  both ends  "), text("  both ends  ")},
        {"wide characters", DataType::String, Value::text("汉字😀&<>\""), text("汉字😀&<>\"")},
        {"40,000 characters", DataType::String, Value::text(std::string(40000, 'y')),
         text(std::string(office::kMaxCellChars, 'y'))},
        {"emoji across records", DataType::String, Value::text(repeated("😀", 20000)),
         text(repeated("😀", office::kMaxCellChars / 2))},
        {"100 KB text blob", DataType::Memo, Value::text(std::string(102400, 'm')),
         text(std::string(office::kMaxCellChars, 'm'))},
        {"char with blanks", DataType::FixedChar, Value::text("ab   "), text("ab   ")},
        {"empty text", DataType::String, Value::text(""), {}},
        {"time, 1/10,000 s", DataType::Time, Value::time(timeOfDay(kTicksAt123456 + 7891)),
         dated(timeOfDay(kTicksAt123456 + 7891))},
        {"time, first tick", DataType::Time, Value::time(timeOfDay(1)), dated(timeOfDay(1))},
        {"time, last tick", DataType::Time, Value::time(timeOfDay(kLastTick)),
         dated(timeOfDay(kLastTick))},
        {"timestamp, 1/10,000 s", DataType::DateTime,
         Value::dateTime(stamp(2024, 2, 29, kTicksAt123456 + 7891)),
         dated(stamp(2024, 2, 29, kTicksAt123456 + 7891))},
        {"timestamp, last tick", DataType::DateTime,
         Value::dateTime(stamp(2024, 12, 31, kLastTick)), dated(stamp(2024, 12, 31, kLastTick))},
        {"date", DataType::Date, Value::date(rtl::encodeDate(2024, 2, 29)),
         dated(rtl::encodeDate(2024, 2, 29))},
        {"bigint largest", DataType::Bigint, Value::integer(bigLargest),
         text("9223372036854775807")},
        {"bigint smallest", DataType::Bigint, Value::integer(bigSmallest),
         text("-9223372036854775808")},
        {"15 digits", DataType::Bigint, Value::integer(999999999999999), number(999999999999999.0)},
        {"16 digits", DataType::Bigint, Value::integer(1000000000000000), text("1000000000000000")},
        {"numeric(18,4)", DataType::Numeric, Value::integer(123456789, -4),
         number(123456789 / 10000.0)},
        {"numeric(18,4) largest", DataType::Numeric, Value::integer(999999999999999999, -4),
         text("99999999999999.9999")},
        {"true", DataType::Boolean, Value::boolean(true), {CellType::Boolean, 1, {}}},
        {"false", DataType::Boolean, Value::boolean(false), {CellType::Boolean, 0, {}}},
        {"null double", DataType::Double, Value(), {}},
        {"null text", DataType::String, Value(), {}},
    };
}

// One column per case: its name over its value.
class AwkwardRows {
public:
    explicit AwkwardRows(const std::vector<Case>& cases) {
        std::vector<fb::FieldDef> fields;
        for (const Case& k : cases) fields.push_back(field(k.what, k.type));
        m_rows.createDataSet(fields);
        m_rows.append();
        for (std::size_t c = 0; c < cases.size(); ++c)
            m_rows.setValue(static_cast<int>(c), cases[c].value);
        m_rows.post();
    }
    int exportTo(const std::string& path) const {
        return office::ExportWorkbook(office::DataSetSheet(m_rows, office::AllColumns(m_rows)),
                                      path);
    }

private:
    dataset::DataSet m_rows;
};

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void expectSame(const CellValue& read, const CellValue& expected) {
    EXPECT_EQ(read.type, expected.type);
    EXPECT_EQ(bits(read.number), bits(expected.number))
        << read.number << " read, " << expected.number << " written";
    EXPECT_EQ(read.text, expected.text);
}

// --- other programs ---

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The cells read_workbook.py prints, by (row, column), as our reader's values: a number with
// a date format as DateTime, an empty text (which .xls keeps) as an empty cell.
std::map<std::pair<int, int>, CellValue> otherProgramCells(const std::string& path) {
    const std::string command = std::string("/usr/bin/python3 ") + VELMORA_OFFICE_TEST_DIR +
                                "/read_workbook.py '" + path + "'";
    std::map<std::pair<int, int>, CellValue> cells;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return cells;
    }
    std::string output;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(output);
    int row = 0, column = 0;
    std::string kind, value;
    while (lines >> row >> column >> kind >> value) {
        CellValue& cell = cells[{row, column}];
        if (kind == "S") {
            cell = value == "x" ? CellValue{} : text(fromHex(value.substr(1)));
        } else if (kind == "B") {
            cell = {CellType::Boolean, value == "1" ? 1.0 : 0.0, {}};
        } else {
            cell.type = kind == "D" ? CellType::DateTime : CellType::Number;
            const auto read =
                std::from_chars(value.data(), value.data() + value.size(), cell.number);
            EXPECT_EQ(read.ec, std::errc()) << value;
        }
    }
    return cells;
}

class ExportReadBackTest : public ::testing::TestWithParam<const char*> {
protected:
    std::vector<Case> cases = awkwardCases();
    std::string path = testing_support::runDirectory() + "/awkward" + GetParam();

    void SetUp() override { EXPECT_EQ(AwkwardRows(cases).exportTo(path), 3); }
};

TEST_P(ExportReadBackTest, OurReaderReadsEveryValueAsWritten) {
    const office::Workbook book = office::Workbook::open(path);
    const office::Sheet& sheet = book.activeSheet();
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].what);
        const int column = static_cast<int>(c) + 1;
        EXPECT_EQ(sheet.value(1, column).text, cases[c].what);
        expectSame(sheet.value(2, column), cases[c].read);
    }
}

TEST_P(ExportReadBackTest, AnotherProgramReadsEveryValueAsWritten) {
    const auto cells = otherProgramCells(path);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].what);
        const int column = static_cast<int>(c) + 1;
        const auto caption = cells.find({1, column});
        ASSERT_NE(caption, cells.end());
        EXPECT_EQ(caption->second.text, cases[c].what);
        const auto found = cells.find({2, column});
        expectSame(found == cells.end() ? CellValue{} : found->second, cases[c].read);
    }
}

// A marked copy of either export keeps every value the export holds.
TEST_P(ExportReadBackTest, AMarkedCopyKeepsEveryValue) {
    office::Workbook book = office::Workbook::open(path);
    book.markCell(0, 3, 1, "行:2:失败");
    const std::string copyPath = path + "-copy.xlsx";
    book.saveCopy(copyPath);
    const office::Workbook copy = office::Workbook::open(copyPath);
    EXPECT_EQ(copy.activeSheet().value(3, 1), text("行:2:失败"));
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].what);
        expectSame(copy.activeSheet().value(2, static_cast<int>(c) + 1), cases[c].read);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, ExportReadBackTest, ::testing::Values(".xlsx", ".xls"),
                         [](const auto& info) { return std::string(info.param + 1); });

// Values as Firebird delivers them, inserted as literals through SQL, read back from both
// formats with the same bits: the serials of times and timestamps keep their 1/10,000 s.
TEST(ExportFromFirebirdTest, EveryValueReadsBackAsTheDatabaseGaveIt) {
    testing_support::TempDatabase db(
        "create table awkward (d double precision, t time, ts timestamp, n numeric(18,4), "
        "s varchar(40), c char(6), big bigint);"
        "insert into awkward values (1.7976931348623157e308, '23:59:59.9999', "
        "'2024-02-29 23:59:59.9999', 12345.6789, '_x0041_', 'ab', 9223372036854775807);"
        "insert into awkward values (0.30000000000000004, '00:00:00.0001', "
        "'1900-03-01 12:34:56.7891', -99999999999999.9999, '_x005F_x0041_', '', 999999999999999);"
        "insert into awkward values (-1.7976931348623157e308, null, null, null, null, null, "
        "null)");
    const std::vector<std::vector<CellValue>> expected{
        {number(1.7976931348623157e308), dated(timeOfDay(kLastTick)),
         dated(stamp(2024, 2, 29, kLastTick)), number(123456789 / 10000.0), text("_x0041_"),
         text("ab    "), text("9223372036854775807")},
        {number(0.30000000000000004), dated(timeOfDay(1)),
         dated(stamp(1900, 3, 1, kTicksAt123456 + 7891)), text("-99999999999999.9999"),
         text("_x005F_x0041_"), text("      "), number(999999999999999)},
        {number(-1.7976931348623157e308), {}, {}, {}, {}, {}, {}},
    };
    dataset::DataSet rows;
    rows.open(fb::Query(&db.connection(), "select * from awkward").open());
    ASSERT_EQ(rows.recordCount(), 3);
    for (const char* extension : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extension);
        const std::string path = testing_support::runDirectory() + "/firebird" + extension;
        office::ExportWorkbook(office::DataSetSheet(rows, office::AllColumns(rows)), path);
        const office::Workbook book = office::Workbook::open(path);
        const auto others = otherProgramCells(path);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 7; ++column) {
                SCOPED_TRACE(rows.fieldDef(column).name + " of row " + std::to_string(row + 1));
                const CellValue& want = expected[row][column];
                expectSame(book.activeSheet().value(row + 2, column + 1), want);
                const auto found = others.find({row + 2, column + 1});
                expectSame(found == others.end() ? CellValue{} : found->second, want);
            }
        }
    }
}

// Texts that fit a cell only until their escapes are added: .xls keeps them whole, .xlsx
// keeps the longest start that fits with its escapes and counts it as cut.
TEST(ExportEscapesTest, ATextTooLongWithItsEscapesIsCut) {
    const std::string tail = "_x0041_";
    const std::string literalTail = std::string(office::kMaxCellChars - tail.size(), 'a') + tail;
    // Each NUL takes seven characters escaped ("_x0000_"): far more than the text's length
    // beyond the limit.
    const std::string nuls(9000, '\0');
    struct Row {
        const char* name;
        std::string full;
        std::string xlsxRead;
    };
    const Row rows[] = {
        {"an escape at the end", literalTail, literalTail.substr(0, office::kMaxCellChars - 1)},
        {"NULs only", nuls, nuls.substr(0, office::kMaxCellChars / 7)},
    };
    for (const Row& row : rows) {
        const std::vector<Case> cases{{"TEXT", DataType::String, Value::text(row.full), {}}};
        struct Format {
            const char* extension;
            int cut;
            std::string read;
        };
        const Format formats[] = {{".xls", 0, row.full}, {".xlsx", 1, row.xlsxRead}};
        for (const Format& f : formats) {
            SCOPED_TRACE(std::string(row.name) + f.extension);
            const std::string path =
                testing_support::runDirectory() + "/escapes" + f.extension;
            EXPECT_EQ(AwkwardRows(cases).exportTo(path), f.cut);
            EXPECT_EQ(office::Workbook::open(path).activeSheet().value(2, 1), text(f.read));
            const auto cells = otherProgramCells(path);
            ASSERT_TRUE(cells.count({2, 1}));
            EXPECT_EQ(cells.at({2, 1}), text(f.read));
        }
    }
}

}  // namespace
