// Exported workbooks read back cell by cell: .xlsx through its XML parts, .xls through FreeXL.
#include "platform/office/workbook_export.h"

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/office/biff8_writer.h"
#include "platform/rtl/date_serial.h"
#include "support/field_def_builder.h"
#include "support/temp_database.h"

using fb::DataType;
using fb::Value;
using testing_support::field;

namespace {

using Grid = std::vector<std::vector<std::string>>;

// Cells as "S:text", "N:number" (15 digits), "D:date", "DT:date time", "T:time", "B:0|1";
// "" for an empty cell.
std::string numberText(double v) { return "N:" + Value::real(v).toText(); }

std::string datedText(double serial, const std::string& code) {
    const bool date = code.find('y') != std::string::npos || code.find('d') != std::string::npos;
    const bool time = code.find('h') != std::string::npos;
    if (date && time) return "DT:" + Value::dateTime(serial).toText();
    if (date) return "D:" + Value::date(serial).toText();
    return "T:" + Value::time(serial).toText();
}

std::string zipEntry(zip_t* archive, const char* name) {
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0) return {};
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen(archive, name, 0);
    EXPECT_NE(file, nullptr) << name;
    if (!file) return {};
    EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    return bytes;
}

// The number format codes of the cell styles, by style index.
std::vector<std::string> styleFormats(const std::string& stylesXml) {
    pugi::xml_document doc;
    doc.load_string(stylesXml.c_str());
    std::map<unsigned, std::string> codes;
    for (pugi::xml_node f : doc.child("styleSheet").child("numFmts").children("numFmt"))
        codes[f.attribute("numFmtId").as_uint()] = f.attribute("formatCode").value();
    std::vector<std::string> formats;
    for (pugi::xml_node xf : doc.child("styleSheet").child("cellXfs").children("xf"))
        formats.push_back(codes[xf.attribute("numFmtId").as_uint()]);
    return formats;
}

void cellPlace(const std::string& ref, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    column = 0;
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i)
        column = column * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
    column -= 1;
    row = std::stoul(ref.substr(i)) - 1;
}

// As the file holds it, with '.' whatever the locale (std::stod would follow it).
double xmlDouble(const std::string& text) {
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
    return value;
}

Grid readXlsx(const std::string& path, std::vector<std::string>* decimalsFormats = nullptr) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip: " << path;
        return {};
    }
    const std::vector<std::string> formats = styleFormats(zipEntry(archive, "xl/styles.xml"));
    std::vector<std::string> shared;
    pugi::xml_document strings;
    strings.load_string(zipEntry(archive, "xl/sharedStrings.xml").c_str());
    for (pugi::xml_node si : strings.child("sst").children("si"))
        shared.push_back(si.child("t").text().get());
    pugi::xml_document sheet;
    sheet.load_string(zipEntry(archive, "xl/worksheets/sheet1.xml").c_str());
    zip_close(archive);

    Grid grid;
    for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (pugi::xml_node c : row.children("c")) {
            std::size_t r, col;
            cellPlace(c.attribute("r").value(), r, col);
            if (grid.size() <= r) grid.resize(r + 1);
            if (grid[r].size() <= col) grid[r].resize(col + 1);
            const std::string type = c.attribute("t").value();
            const std::string value = c.child("v").text().get();
            const std::string code = formats.at(c.attribute("s").as_uint());
            std::string& out = grid[r][col];
            if (type == "inlineStr")
                out = std::string("S:") + c.child("is").child("t").text().get();
            else if (type == "s")
                out = "S:" + shared.at(std::stoul(value));
            else if (type == "b")
                out = "B:" + value;
            else if (code.empty() || code[0] == '0')
                out = numberText(xmlDouble(value));
            else
                out = datedText(xmlDouble(value), code);
            if (decimalsFormats && !code.empty() && code[0] == '0')
                decimalsFormats->push_back(code);
        }
    }
    return grid;
}

Grid readXls(const std::string& path) {
    const void* handle = nullptr;
    const int opened = freexl_open(path.c_str(), &handle);
    if (opened != FREEXL_OK) {
        ADD_FAILURE() << "FreeXL cannot open " << path << ": " << opened;
        freexl_close(handle);
        return {};
    }
    unsigned int codePage = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_CODEPAGE, &codePage), FREEXL_OK);
    EXPECT_EQ(codePage, static_cast<unsigned>(FREEXL_BIFF_UTF16LE));
    EXPECT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columns = 0;
    EXPECT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
    Grid grid(rows, std::vector<std::string>(columns));
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            EXPECT_EQ(freexl_get_cell_value(handle, r, c, &cell), FREEXL_OK);
            std::string& out = grid[r][c];
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    out = numberText(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    out = numberText(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    out = std::string("S:") + cell.value.text_value;
                    break;
                case FREEXL_CELL_DATE:
                    out = std::string("D:") + cell.value.text_value;
                    break;
                case FREEXL_CELL_DATETIME:
                    out = std::string("DT:") + cell.value.text_value;
                    break;
                case FREEXL_CELL_TIME:
                    out = std::string("T:") + cell.value.text_value;
                    break;
                default:
                    break;
            }
        }
    }
    freexl_close(handle);
    return grid;
}

// Trailing empty cells are not stored; rows are compared up to their last value.
Grid trimmed(Grid grid) {
    for (auto& row : grid)
        while (!row.empty() && row.back().empty()) row.pop_back();
    return grid;
}

std::string outFile(const std::string& name) {
    return testing_support::runDirectory() + "/" + name;
}

std::string head(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

class WorkbookExportTest : public ::testing::Test {
protected:
    dataset::DataSet rows;

    void SetUp() override {
        std::vector<fb::FieldDef> fields{
            field("名称", DataType::String),   field("QTY", DataType::Integer),
            field("PRICE", DataType::Numeric), field("RATIO", DataType::Double),
            field("BORN", DataType::Date),     field("STAMP", DataType::DateTime),
            field("AT", DataType::Time),       field("BIG", DataType::Bigint),
            field("RAW", DataType::Blob),      field("OLD", DataType::Date),
        };
        rows.createDataSet(fields);
        add({Value::text("苹果 apple"), Value::integer(42), Value::integer(325, -2),
             Value::real(0.125), Value::date(rtl::encodeDate(2024, 2, 29)),
             Value::dateTime(rtl::encodeDate(2024, 2, 29) + rtl::encodeTime(13, 45, 10, 0)),
             Value::time(rtl::encodeTime(8, 5, 0, 0)), Value::integer(1234567890123456789),
             Value::text("\x01\x02"), Value::date(rtl::encodeDate(1899, 12, 31))});
        add({Value::text("苹果 apple"), Value::integer(-7), Value::integer(-5, -3),
             Value::real(-1e20), Value(), Value(), Value(), Value::integer(99), Value(), Value()});
        add({Value(), Value(), Value(), Value(), Value::date(rtl::encodeDate(1900, 3, 1)), Value(),
             Value(), Value(), Value(), Value()});
    }
    void add(const std::vector<Value>& values) {
        rows.append();
        for (int f = 0; f < static_cast<int>(values.size()); ++f) rows.setValue(f, values[f]);
        rows.post();
    }
};

const Grid kExpected{
    {"S:名称", "S:QTY", "S:PRICE", "S:RATIO", "S:BORN", "S:STAMP", "S:AT", "S:BIG", "S:RAW",
     "S:OLD"},
    {"S:苹果 apple", "N:42", "N:3.25", "N:0.125", "D:2024-02-29", "DT:2024-02-29 13:45:10",
     "T:08:05:00", "S:1234567890123456789", "", "S:1899-12-31"},
    {"S:苹果 apple", "N:-7", "N:-0.005", "N:-1e+20", "", "", "", "N:99"},
    {"", "", "", "", "D:1900-03-01"},
};

TEST_F(WorkbookExportTest, BothFormatsReadBackCellByCell) {
    struct Case {
        const char* file;
        Grid (*read)(const std::string&);
    };
    const Case cases[] = {
        {"cells.xlsx", [](const std::string& p) { return readXlsx(p); }},
        {"cells.xls", readXls},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = outFile(k.file);
        office::ExportWorkbook(office::DataSetSheet(rows, office::AllColumns(rows)), path);
        const Grid grid = trimmed(k.read(path));
        ASSERT_EQ(grid.size(), kExpected.size());
        for (std::size_t r = 0; r < grid.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(grid[r], kExpected[r]);
        }
    }
}

TEST_F(WorkbookExportTest, DecimalsKeepTheirScaleAsFormat) {
    const std::string path = outFile("decimals.xlsx");
    office::WriteXlsxWorkbook(office::DataSetSheet(rows, {{2, "PRICE"}}), path);
    std::vector<std::string> formats;
    readXlsx(path, &formats);
    EXPECT_EQ(formats, (std::vector<std::string>{"0.00", "0.000"}));
}

TEST_F(WorkbookExportTest, ColumnsAreExportedInTheirOrderWithTheirCaptions) {
    const std::string path = outFile("columns.xls");
    office::WriteBiff8Workbook(office::DataSetSheet(rows, {{1, "数量"}, {0, "名"}}), path);
    const Grid grid = trimmed(readXls(path));
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0], (std::vector<std::string>{"S:数量", "S:名"}));
    EXPECT_EQ(grid[1], (std::vector<std::string>{"N:42", "S:苹果 apple"}));
}

std::vector<std::string> manyTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back((i % 2 ? "行" : "row ") + std::to_string(i) + (i % 3 ? "汉字内容" : "abc"));
    texts.push_back(std::string(3000, 'x'));
    return texts;
}

std::vector<std::string> longTexts() {
    std::string chinese;
    for (int i = 0; i < 20000; ++i) chinese += "长";
    return {std::string(8000, 'a'), std::string(16000, 'x'), std::string(40000, 'y'), chinese};
}

// Thousands of texts fill the shared string table past one record, so texts are split
// between records, one byte or two per character. (FreeXL reads a text split at most once,
// which these are; longer ones are checked on the records themselves below.)
std::unique_ptr<dataset::DataSet> textRows(const std::vector<std::string>& texts) {
    auto rows = std::make_unique<dataset::DataSet>();
    rows->createDataSet({field("TEXT", DataType::String)});
    for (const std::string& t : texts) {
        rows->append();
        rows->setValue(0, Value::text(t));
        rows->post();
    }
    return rows;
}

TEST(WorkbookExportLargeTest, ManyTextsSurvive) {
    const std::vector<std::string> texts = manyTexts();
    struct Case {
        const char* file;
        Grid (*read)(const std::string&);
    };
    const Case cases[] = {
        {"large.xlsx", [](const std::string& p) { return readXlsx(p); }},
        {"large.xls", readXls},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = outFile(k.file);
        office::ExportWorkbook(office::DataSetSheet(*textRows(texts), {{0, "TEXT"}}), path);
        const Grid grid = k.read(path);
        ASSERT_EQ(grid.size(), texts.size() + 1);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (grid[i + 1].at(0) != "S:" + texts[i]) {
                ADD_FAILURE() << "row " << i + 1 << " differs";
                break;
            }
        }
    }
}

// The "Workbook" stream of a compound file, read through libgsf.
std::string workbookStream(const std::string& path) {
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!file) return {};
    GsfInfile* ole = gsf_infile_msole_new(file, nullptr);
    g_object_unref(file);
    if (!ole) return {};
    GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
    std::string bytes;
    if (stream) {
        bytes.resize(static_cast<std::size_t>(gsf_input_size(stream)));
        gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data()));
        g_object_unref(stream);
    }
    g_object_unref(ole);
    return bytes;
}

unsigned u16At(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// The shared strings as the record layout defines them: the SST record and the CONTINUE
// records after it; a text split between records goes on after an option byte of its own.
std::vector<std::u16string> sharedStrings(const std::string& stream) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const unsigned type = u16At(stream, at), size = u16At(stream, at + 2);
        EXPECT_LE(size, 8224u);
        if (type == 0x00FC || (type == 0x003C && !parts.empty()))
            parts.push_back(stream.substr(at + 4, size));
        else if (!parts.empty())
            break;
        at += 4 + size;
    }
    std::vector<std::u16string> texts;
    if (parts.empty()) return texts;
    std::size_t part = 0, at = 8;
    const unsigned count = u16At(parts[0], 4) | u16At(parts[0], 6) << 16;
    for (unsigned i = 0; i < count; ++i) {
        if (at >= parts[part].size()) ++part, at = 0;
        const unsigned chars = u16At(parts[part], at);
        bool wide = parts[part][at + 2] & 1;
        at += 3;
        std::u16string text;
        while (text.size() < chars) {
            if (at >= parts[part].size()) {
                ++part;
                wide = parts.at(part)[0] & 1;
                at = 1;
            }
            text += wide ? static_cast<char16_t>(u16At(parts[part], at))
                         : static_cast<char16_t>(static_cast<unsigned char>(parts[part][at]));
            at += wide ? 2 : 1;
        }
        texts.push_back(text);
    }
    return texts;
}

// Texts longer than a record, in one and two bytes per character, and one cut to what a
// cell holds: each is split between CONTINUE records and read back whole.
TEST(WorkbookExportLargeTest, LongTextsGoOnInContinueRecords) {
    std::vector<std::string> texts = manyTexts();
    for (const std::string& t : longTexts()) texts.push_back(t);
    const std::string path = outFile("long.xls");
    office::WriteBiff8Workbook(office::DataSetSheet(*textRows(texts), {{0, "TEXT"}}), path);
    const std::vector<std::u16string> stored = sharedStrings(workbookStream(path));
    ASSERT_EQ(stored.size(), texts.size() + 1);
    EXPECT_EQ(stored[0], u"TEXT");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (stored[i + 1] != office::Utf16(office::CutCellText(texts[i]))) {
            ADD_FAILURE() << "text " << i << " differs: " << stored[i + 1].size() << " units";
            break;
        }
    }
    EXPECT_EQ(stored.back().size(), 20000u);
    EXPECT_EQ(stored[stored.size() - 2].size(), office::kMaxCellChars);
}

TEST(WorkbookExportLargeTest, LongTextsSurviveInXlsx) {
    const std::vector<std::string> texts = longTexts();
    const std::string path = outFile("long.xlsx");
    office::WriteXlsxWorkbook(office::DataSetSheet(*textRows(texts), {{0, "TEXT"}}), path);
    const Grid grid = readXlsx(path);
    ASSERT_EQ(grid.size(), texts.size() + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid[i + 1].at(0), "S:" + office::CutCellText(texts[i]));
    }
}

// Cut at 32767 UTF-16 units, never inside a character; the units are counted alike.
TEST(CutCellTextTest, KeepsWhatACellHolds) {
    std::string chinese, emoji, mixed;
    for (int i = 0; i < 40000; ++i) chinese += "长";
    for (int i = 0; i < 16384; ++i) emoji += "\U0001F600";
    for (int i = 0; i < 10000; ++i) mixed += "a长\U0001F600";
    struct Case {
        const char* what;
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"short", "abc", 3},
        {"ascii", std::string(40000, 'a'), 32767},
        {"chinese", chinese, 32767},
        {"surrogate pairs", emoji, 32766},
        {"mixed", mixed, 32766},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string cut = office::CutCellText(k.text);
        EXPECT_EQ(office::Utf16(cut).size(), k.units);
        EXPECT_EQ(office::Utf16Units(cut), k.units);
        EXPECT_EQ(k.text.compare(0, cut.size(), cut), 0);
    }
}

TEST(ExportPathTest, NamesWithoutExtensionGetXls) {
    struct Case {
        const char* chosen;
        const char* path;
    };
    const Case cases[] = {
        {"/tmp/data", "/tmp/data.xls"},
        {"/tmp/data.xlsx", "/tmp/data.xlsx"},
        {"/tmp/data.csv", "/tmp/data.csv"},
        {"/tmp/a.b/data", "/tmp/a.b/data.xls"},
        {"数据", "数据.xls"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chosen);
        EXPECT_EQ(office::ExportPath(k.chosen), k.path);
    }
}

TEST_F(WorkbookExportTest, TheExtensionChoosesTheFormat) {
    struct Case {
        const char* file;
        std::string signature;
    };
    const Case cases[] = {
        {"kind.XLSX", "PK"},
        {"kind.xls", "\xD0\xCF\x11\xE0"},
        {"kind.dat", "\xD0\xCF\x11\xE0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = outFile(k.file);
        office::ExportWorkbook(office::DataSetSheet(rows, office::AllColumns(rows)), path);
        EXPECT_EQ(head(path, k.signature.size()), k.signature);
    }
}

// A sheet that only claims its size: the limits are checked before anything is written.
class HugeSheet final : public office::SheetSource {
public:
    HugeSheet(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    office::SheetCell cell(int, int) const override { return {}; }

private:
    int m_rows, m_columns;
};

TEST(WorkbookExportErrorTest, RefusalsNameTheLimitOrTheFile) {
    struct Case {
        const char* file;
        int rows, columns;
        std::string error;  // "" when written
    };
    const std::string missing = testing_support::runDirectory() + "/no/such/folder/x";
    const Case cases[] = {
        {"limit_rows.xls", 65537, 1, "导出的数据超出了.xls文件的上限(65536行,256列)"},
        {"limit_columns.xls", 1, 257, "导出的数据超出了.xls文件的上限(65536行,256列)"},
        {"limit_fits.xls", 65536, 1, ""},
        {"limit_rows.xlsx", 1048577, 1, "导出的数据超出了.xlsx文件的上限(1048576行,16384列)"},
        {"limit_columns.xlsx", 1, 16385, "导出的数据超出了.xlsx文件的上限(1048576行,16384列)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = outFile(k.file);
        try {
            office::ExportWorkbook(HugeSheet(k.rows, k.columns), path);
            EXPECT_EQ(k.error, "");
        } catch (const office::ExportError& e) {
            EXPECT_EQ(e.what(), k.error);
        }
        EXPECT_EQ(std::filesystem::exists(path), k.error.empty());
    }
    for (const char* extension : {".xls", ".xlsx"}) {
        SCOPED_TRACE(extension);
        try {
            office::ExportWorkbook(HugeSheet(1, 1), missing + extension);
            ADD_FAILURE() << "written";
        } catch (const office::ExportError& e) {
            EXPECT_EQ(e.what(), "文件写入失败:" + missing + extension);
        }
    }
}

}  // namespace
