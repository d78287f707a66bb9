// Workbooks from outside are untrusted: malformed, hostile and oversized files end with the
// reader's message, in bounded time and memory; legal but extreme ones read, sparse.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "platform/office/hand_made_package.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"
#include "support/temp_database.h"

using office::CellType;
using office::Workbook;
using office::WorkbookError;
using office_test::handMadeParts;
using office_test::kSharedStrings;
using office_test::kSheet1;
using office_test::kStyles;
using office_test::openFailure;
using office_test::tempPath;
using office_test::Parts;
using office_test::worksheet;
using office_test::writeZip;

namespace {

// ---- .xlsx -------------------------------------------------------------------------------

std::string packageWithSheet(const std::string& name, const std::string& sheetXml) {
    // Starts from the hand-made package, replaces only the XML of sheet1 (the second member of its
    // pair), and writes the zip to a temp file named `name`. Returns that file's path.
    Parts parts = handMadeParts(false);
    parts[kSheet1].second = sheetXml;
    const std::string path = tempPath(name);
    writeZip(path, parts);
    return path;
}

// A value the cell cannot hold names its place; a place outside the sheet has none to name.
TEST(UntrustedXlsx, CellsOutsideTheFormatOrNoNumbersAreNoWorkbook) {
    // `cell` defaults to empty, so a case with a bad place expects the bare message. A case whose
    // value cannot be held appends the sheet and the cell it names. A cell with no r attribute
    // takes the column after the previous one: in "past-the-largest-double" the second cell of row
    // 7 is B7, and in "column-counted-past-xfd" the cell after XFD1 would be column 16,385.
    const struct {
        const char* name;
        std::string rows;
        const char* cell = "";
    } cases[] = {
        {"row-zero", R"(<row r="0"><c r="A1"><v>1</v></c></row>)"},
        {"row-negative", R"(<row r="-3"><c><v>1</v></c></row>)"},
        {"row-past-limit", R"(<row r="2000000000"><c><v>1</v></c></row>)"},
        {"row-after-last", R"(<row r="1048577"><c><v>1</v></c></row>)"},
        {"row-not-a-number", R"(<row r="x1"><c><v>1</v></c></row>)"},
        {"column-overflow", R"(<row r="1"><c r="ZZZZZZZZZZ1"><v>1</v></c></row>)"},
        {"column-after-xfd", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"},
        {"column-counted-past-xfd", R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)"},
        {"reference-row-zero", R"(<row r="1"><c r="A0"><v>1</v></c></row>)"},
        {"reference-row-past-limit", R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"},
        {"infinity", R"(<row r="1"><c r="A1"><v>inf</v></c></row>)", ",单元格导入!A1"},
        {"not-a-number", R"(<row r="1"><c r="A1"><v>nan</v></c></row>)", ",单元格导入!A1"},
        {"overflowing-number", R"(<row r="1"><c r="A1"><v>1e999</v></c></row>)", ",单元格导入!A1"},
        {"past-the-largest-double", R"(<row r="7"><c><v>1</v></c><c><v>1.8E+308</v></c></row>)",
         ",单元格导入!B7"},
        {"below-the-lowest-double", R"(<row r="2"><c r="AB2"><v>-1.8E+308</v></c></row>)",
         ",单元格导入!AB2"},
        {"text-in-a-number-cell", R"(<row r="1"><c r="A1"><v>abc</v></c></row>)", ",单元格导入!A1"},
        {"string-index-past-table", R"(<row r="3"><c r="XFD3" t="s"><v>99</v></c></row>)",
         ",单元格导入!XFD3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = packageWithSheet(std::string(c.name) + ".xlsx", worksheet(c.rows));
        // Each case gets its own file, so a failure leaves the offending package to inspect under
        // its case name.
        EXPECT_EQ(openFailure(path), "文件不是有效的Excel工作簿:" + path + c.cell);
    }
}

// Columns are 1-based: 28 is AB, 702 is ZZ (26 + 26·26) and 16384 is XFD. A sheet name with a
// blank or an apostrophe is quoted, and an apostrophe inside it is doubled.
TEST(UntrustedXlsx, ABadCellIsNamedAsAReferenceWritesIt) {
    const struct {
        const char* sheet;
        int row;
        int column;
        const char* named;
    } cases[] = {
        {"Sheet1", 1, 1, "Sheet1!A1"},
        {"数据_2", 1048576, 16384, "数据_2!XFD1048576"},
        {"My Sheet", 2, 28, "'My Sheet'!AB2"},
        {"it's", 10, 702, "'it''s'!ZZ10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(office::BadCellText("a.xlsx", c.sheet, c.row, c.column),
                  std::string("文件不是有效的Excel工作簿:a.xlsx,单元格") + c.named);
    }
}

// A text of blanks is a text, in shared strings and inline, whatever the XML says of spaces.
TEST(UntrustedXlsx, TextsOfBlanksStayTexts) {
    Parts parts = handMadeParts(false);
    // Shared string 2 is two runs, "  " and "x", which must join to "  x". Strings 0 and 1 are a
    // single blank and a tab.
    parts[kSharedStrings].second = std::string("<sst xmlns=\"") + office_test::kMainNs +
                      "\"><si><t xml:space=\"preserve\"> </t></si><si><t>\t</t></si>"
                      "<si><r><t xml:space=\"preserve\">  </t></r><r><t>x</t></r></si></sst>";
    // C1 writes its index as " 2 ", which must still pick string 2. F1 is a number cell whose
    // value is only a blank, which must read as no value at all.
    parts[kSheet1].second = worksheet(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
        R"(<c r="C1" t="s"><v> 2 </v></c><c r="D1" t="inlineStr"><is><t xml:space="preserve">   </t></is></c>)"
        R"(<c r="E1" t="str"><v> </v></c><c r="F1"><v> </v></c></row>)");
    const std::string path = tempPath("blanks.xlsx");
    writeZip(path, parts);
    const Workbook book = Workbook::open(path);
    const office::Sheet& sheet = book.sheet(0);
    // Texts expected in columns 1 to 5, in order. Column 6 is checked on its own below.
    const std::string texts[] = {" ", "\t", "  x", "   ", " "};
    for (int column = 1; column <= 5; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(sheet.value(1, column).type, CellType::Text);
        EXPECT_EQ(sheet.value(1, column).text.str(), texts[column - 1]);
    }
    EXPECT_EQ(sheet.value(1, 6).type, CellType::Empty);  // a number cell of blanks holds none
}

// What one cell holds and shows.
struct ExactCell {
    const char* name;
    std::string xml;  // the <c>'s attributes and content, xlsx; the record, xls
    CellType type;
    std::string text;  // Text: the value; else the displayed text
    // Compared bit for bit with the stored double, so -5e-324 and 5e-324 differ, as do -0 and 0.
    double number = 0;
    // Left empty when ValueText gives the same string as the displayed text.
    std::string valueText = {};  // ValueText, when it differs from the displayed text
};

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const std::string kGrin = "\xF0\x9F\x98\x80";    // U+1F600, "_xD83D__xDE00_" escaped

// Reads each case from sheet 0, row i + 1, column 1. A Text cell is checked only by its text. Any
// other cell is checked by its double's bytes (memcmp tells signed zeros and nearby subnormals
// apart), then by its displayed text, then by ValueText.
void expectCells(const Workbook& book, const std::vector<ExactCell>& cases) {
    const office::Sheet& sheet = book.sheet(0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ExactCell& c = cases[i];
        SCOPED_TRACE(c.name);
        const int row = static_cast<int>(i) + 1;
        const office::CellValue value = sheet.value(row, 1);
        EXPECT_EQ(value.type, c.type);
        if (c.type == CellType::Text) {
            EXPECT_EQ(value.text.str(), c.text);
            continue;
        }
        EXPECT_EQ(std::memcmp(&value.number, &c.number, sizeof(double)), 0) << value.number;
        EXPECT_EQ(sheet.displayText(row, 1), c.text);
        EXPECT_EQ(office::ValueText(value), c.valueText.empty() ? c.text : c.valueText);
    }
}

// A character outside the basic plane escaped as its two UTF-16 halves reads as that one
// character, in shared, inline and rich-text strings and formula texts; a half without its
// partner reads as U+FFFD. Numbers at the rims of the double read exact and show the shortest
// digits that read back to them.
TEST(UntrustedXlsx, EscapedHalvesAndNumbersAtTheDoublesRimsReadExact) {
    // The ValueText column shows 15 significant digits with trailing zeros dropped.
    // 2.2250738585072014 rounds to 2.22507385850720, which becomes "2.2250738585072E-308", while
    // the displayed General text keeps only "2.2251E-308".
    const std::vector<ExactCell> cases = {
        {"shared", R"(t="s"><v>0</v>)", CellType::Text, kGrin},
        {"shared-runs", R"(t="s"><v>1</v>)", CellType::Text, "a" + kGrin + "b"},
        {"inline", R"(t="inlineStr"><is><t>x_xD83D__xDE00_</t></is>)", CellType::Text, "x" + kGrin},
        {"inline-runs-lower-case",
         R"(t="inlineStr"><is><r><t>_xd83d_</t></r><r><t>_xde00_</t></r></is>)", CellType::Text,
         kGrin},
        {"two-in-a-row", R"(t="str"><v>_xD83D__xDE00__xD83D__xDE01_</v>)", CellType::Text,
         kGrin + "\xF0\x9F\x98\x81"},
        {"lone-high", R"(t="str"><v>_xD83D_x</v>)", CellType::Text, kReplacement + "x"},
        {"lone-high-at-end", R"(t="str"><v>x_xD83D_</v>)", CellType::Text, "x" + kReplacement},
        {"lone-low", R"(t="str"><v>_xDE00_</v>)", CellType::Text, kReplacement},
        {"high-high-low", R"(t="str"><v>_xD83D__xD83D__xDE00_</v>)", CellType::Text,
         kReplacement + kGrin},
        {"low-then-high", R"(t="str"><v>_xDE00__xD83D_</v>)", CellType::Text,
         kReplacement + kReplacement},
        {"escaped-underscore", R"(t="str"><v>_x005F_xD83D_</v>)", CellType::Text, "_xD83D_"},
        {"least-subnormal", "><v>5E-324</v>", CellType::Number, "5E-324", 5e-324},
        {"least-subnormal-negative", "><v>-4.9406564584124654E-324</v>", CellType::Number,
         "-5E-324", -5e-324},
        {"subnormal", "><v>1E-320</v>", CellType::Number, "1E-320", 1e-320},
        {"least-normal", "><v>2.2250738585072014E-308</v>", CellType::Number, "2.2251E-308",
         2.2250738585072014e-308, "2.2250738585072E-308"},
        {"largest", "><v>1.7976931348623157E+308</v>", CellType::Number, "1.7977E+308",
         1.7976931348623157e308, "1.79769313486232E308"},
    };
    // Each case's xml supplies the rest of the <c> start tag (its attributes and the closing '>')
    // plus the content, because the row text ends right after the r attribute and a blank.
    std::string rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string row = std::to_string(i + 1);
        rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\" " + cases[i].xml + "</c></row>";
    }
    Parts parts = handMadeParts(false);
    // String 0 holds the escaped pair inside one <t>. String 1 splits the pair across two runs, so
    // the halves must be joined after the runs are concatenated.
    parts[kSharedStrings].second = std::string("<sst xmlns=\"") + office_test::kMainNs +
                      "\"><si><t>_xD83D__xDE00_</t></si>"
                      "<si><r><t>a_xD83D_</t></r><r><t>_xDE00_b</t></r></si></sst>";
    parts[kSheet1].second = worksheet(rows);
    const std::string path = tempPath("exact-cells.xlsx");
    writeZip(path, parts);
    expectCells(Workbook::open(path), cases);
}

// Parts that are no XML, or declare a document type whose entities would grow them, are no
// workbook; so is a small part past what any workbook's needs.
TEST(UntrustedXlsx, MalformedOrEntityLadenPartsAreNoWorkbook) {
    // A document type with two nested entities. Any reader that expands them gets a part many
    // times larger than the file.
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)";
    // `part` is the index in Parts of the member replaced. "huge-styles" is 9 << 20 = 9,437,184
    // blanks inside an otherwise empty styles element.
    const struct {
        const char* name;
        std::size_t part;
        std::string xml;
    } cases[] = {
        {"unclosed", kSheet1, "<worksheet><sheetData><row>"},
        {"entities", kSheet1, laughs + worksheet(R"(<row r="1"><c r="A1" t="str"><v>&b;</v></c></row>)")},
        {"entities-in-strings", 4, laughs + "<sst><si><t>&b;</t></si></sst>"},
        {"huge-styles", kStyles, "<styleSheet>" + std::string(9 << 20, ' ') + "</styleSheet>"},
    };
    // Every case must end with the bare invalid-workbook message, with no cell named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = handMadeParts(false);
        parts[c.part].second = c.xml;
        const std::string path = tempPath(std::string(c.name) + ".xlsx");
        writeZip(path, parts);
        EXPECT_EQ(openFailure(path), "文件不是有效的Excel工作簿:" + path);
    }
}

// One value in A-less corners of the grid costs two cells, in reading and in saving the copy.
TEST(UntrustedXlsx, CellsAtTheFormatsLimitsAreHeldSparse) {
    // Values only at B1 and XFD1048576, so the used range runs from column 2 to the last column
    // and from row 1 to the last row.
    const std::string path = packageWithSheet(
        "corners.xlsx", worksheet(R"(<row r="1"><c r="B1"><v>1</v></c></row>)"
                                  R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)"));
    Workbook book = Workbook::open(path);
    const office::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 2, 1048576, 16384}));
    EXPECT_EQ(sheet.displayText(1048576, 16384), "2");
    // The cell just left of the far corner must read as Empty.
    EXPECT_EQ(sheet.value(1048576, 16383).type, CellType::Empty);
    // Marks row 5 column 3 of sheet 0 before saving. That place lies inside the range, so the
    // range of the copy must not grow.
    book.markCell(0, 5, 3, "行:5:失败");
    const std::string copyPath = tempPath("corners-copy.xlsx");
    book.saveCopy(copyPath);
    const Workbook copy = Workbook::open(copyPath);
    EXPECT_EQ(copy.sheet(0).usedRange(), (office::UsedRange{1, 2, 1048576, 16384}));
    EXPECT_EQ(copy.sheet(0).displayText(1, 2), "1");
    EXPECT_EQ(copy.sheet(0).displayText(5, 3), "行:5:失败");
    EXPECT_EQ(copy.sheet(0).displayText(1048576, 16384), "2");
}

// 20,000 rows, each with one value in column XFD. forEachCell must visit exactly kRows stored
// cells, so nothing is stored for the columns to the left.
TEST(UntrustedXlsx, ManyRowsWithOneValueInTheLastColumnStaySmall) {
    std::string rows;
    constexpr int kRows = 20000;
    for (int r = 1; r <= kRows; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>" +
                std::to_string(r) + "</v></c></row>";
    const Workbook book = Workbook::open(packageWithSheet("last-column.xlsx", worksheet(rows)));
    const office::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 16384, kRows, 16384}));
    EXPECT_EQ(sheet.displayText(kRows, 16384), std::to_string(kRows));
    int cells = 0;
    sheet.data().forEachCell([&](int, int, const office::StoredCell&) { ++cells; });
    EXPECT_EQ(cells, kRows);
}

// Cells stored out of order: the last one stored in a place wins, and an emptied cell is gone.
TEST(UntrustedXlsx, CellsInAnyOrderReadAsInOrder) {
    // Row 3 comes before row 1 and B1 appears twice. The later B1, 99, must replace 12.
    const std::string path = packageWithSheet(
        "out-of-order.xlsx",
        worksheet(R"(<row r="3"><c r="C3"><v>33</v></c><c r="A3"><v>31</v></c></row>)"
                  R"(<row r="1"><c r="B1"><v>12</v></c><c r="A1"><v>11</v></c>)"
                  R"(<c r="B1"><v>99</v></c></row>)"));
    Workbook book = Workbook::open(path);
    const office::Sheet& sheet = book.sheet(0);
    std::vector<std::string> seen;
    // forEachCell's visits come out by row and then by column, whatever order the file used.
    sheet.data().forEachCell([&](int row, int column, const office::StoredCell&) {
        seen.push_back(std::to_string(row) + "," + std::to_string(column) + "=" +
                       sheet.displayText(row, column));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1,1=11", "1,2=99", "3,1=31", "3,3=33"}));
    // An empty mark empties A3 and "新" fills B3. `sheet` was taken before these calls and must see
    // both changes. The used range stays 1..3 by 1..3 because C3 still holds 33.
    book.markCell(0, 3, 1, "");
    book.markCell(0, 3, 2, "新");
    EXPECT_EQ(sheet.value(3, 1).type, CellType::Empty);
    EXPECT_EQ(sheet.displayText(3, 2), "新");
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 3, 3}));
}

// Rewrites the sizes an entry declares in its local header and the central directory.
void forgeDeclaredSize(const std::string& path, const std::string& entry, std::uint32_t size) {
    // Loads the whole file and scans for each signature. The local file header has its name at
    // offset 30 and its uncompressed size at offset 22. The central directory header has its name
    // at 46 and its uncompressed size at 24.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    int patched = 0;
    for (const auto& [signature, nameAt, sizeAt] :
         {std::tuple{std::string("PK\x03\x04", 4), 30, 22}, std::tuple{std::string("PK\x01\x02", 4), 46, 24}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 1)) {
            // A signature only counts when the entry's name follows at the name offset, so other
            // entries are left alone.
            if (bytes.compare(at + static_cast<std::size_t>(nameAt), entry.size(), entry) != 0) continue;
            std::memcpy(bytes.data() + at + sizeAt, &size, sizeof size);
            ++patched;
        }
    }
    // Exactly one local header and one central entry must be changed. ASSERT in a void function
    // returns before the file is written back.
    ASSERT_EQ(patched, 2);
    // Truncates and rewrites the file with the patched bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The part is read as far as its data goes: four gigabytes declared for a few bytes.
TEST(UntrustedXlsx, ADeclaredSizeIsNeverAllocated) {
    const std::string path =
        packageWithSheet("forged-size.xlsx", worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    // 0xFFFFFFF0 declares nearly 4 GiB for a part of a few dozen bytes. The read must still yield
    // the single value.
    forgeDeclaredSize(path, "xl/worksheets/sheet1.xml", 0xFFFFFFF0u);
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.sheet(0).displayText(1, 1), "1");
}

// A sheet that unpacks to more than the limit, made without holding it: a small file that
// would unpack to hundreds of megabytes.
TEST(UntrustedXlsx, AnUnpackingBombEndsAtTheLimit) {
    // State of the streamed sheet. `head` is an empty worksheet cut just before "</sheetData>".
    // Then come kMaxPackageBytes + 1 blanks, one byte past the limit, and `at` counts the bytes
    // handed out so far.
    struct Bomb {
        std::string head = worksheet("").substr(0, worksheet("").find("</sheetData>"));
        std::size_t blanks = office::kMaxPackageBytes + 1;
        std::size_t at = 0;
    } bomb;
    // libzip's source callback. It produces the part piece by piece, so the test never holds the
    // unpacked sheet.
    const auto produce = [](void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) -> zip_int64_t {
        auto& b = *static_cast<Bomb*>(state);
        switch (command) {
            // Resetting `at` lets libzip open the source again and read it from the start.
            case ZIP_SOURCE_OPEN:
                b.at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                auto* out = static_cast<char*>(data);
                if (b.at < b.head.size()) {
                    const std::size_t n = std::min<std::size_t>(length, b.head.size() - b.at);
                    std::memcpy(out, b.head.data() + b.at, n);
                    b.at += n;
                    return static_cast<zip_int64_t>(n);
                }
                // After the head it fills with blanks until head plus blanks have been produced. A
                // read at the end returns 0, which ends the data.
                const std::size_t n =
                    std::min<std::size_t>(length, b.head.size() + b.blanks - b.at);
                std::memset(out, ' ', n);
                b.at += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            // zip_stat_init clears every valid flag, so libzip learns no size in advance and reads
            // until the callback returns 0.
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_SUPPORTS:
                // Without FREE listed, zip_close keeps the check it layers over the source.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            // Commands this source does not use report success with nothing done.
            default:
                return 0;
        }
    };
    Parts parts = handMadeParts(false);
    // sheet1 is removed from the written parts so that the streamed source can add it in its
    // place.
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(kSheet1));
    const std::string path = tempPath("bomb.xlsx");
    writeZip(path, parts);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    // Once zip_file_add succeeds, the archive owns the source. It reads the source when zip_close
    // writes the archive.
    zip_source_t* source = zip_source_function(archive, produce, &bomb);
    const zip_int64_t index = zip_file_add(archive, "xl/worksheets/sheet1.xml", source, 0);
    ASSERT_GE(index, 0);
    // Deflate level 1 turns the long run of blanks into a small entry.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(archive), 0);
    // The packed file stays under 2 MiB (2 << 20 bytes) while its sheet unpacks past the limit.
    EXPECT_LT(std::filesystem::file_size(path), std::uintmax_t{2} << 20);
    EXPECT_EQ(openFailure(path), "工作簿解压后超过128MB的上限:" + path);
}

// Format codes a hostile styles part may hold still show their cells.
TEST(UntrustedXlsx, HostileFormatCodesShowTheirCells) {
    Parts parts = handMadeParts(false);
    // cellXfs maps style 1 to code 164 "[>]0" ("&gt;" in the attribute), style 2 to the fraction
    // with 20 '?' on each side, style 3 to "/?/?" and style 4 to built-in 22, "yyyy/m/d h:mm".
    parts[kStyles].second =
        std::string("<styleSheet xmlns=\"") + office_test::kMainNs +
        "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"[&gt;]0\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"# " + std::string(20, '?') + "/" +
        std::string(20, '?') + "\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"/?/?\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"166\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
    // D1 puts 1e300 under a date code, which gives "########". E1 puts it under the long fraction,
    // which shows its digits. F1 is an ISO date whose seconds are "inf".
    parts[kSheet1].second = worksheet(
        R"(<row r="1"><c r="A1" s="1"><v>5</v></c><c r="B1" s="2"><v>0.1</v></c>)"
        R"(<c r="C1" s="3"><v>0.5</v></c><c r="D1" s="4"><v>1e300</v></c>)"
        R"(<c r="E1" s="2"><v>1e300</v></c><c r="F1" t="d"><v>2024-01-01T10:00:inf</v></c>)"
        R"(</row>)");
    const std::string path = tempPath("hostile-codes.xlsx");
    writeZip(path, parts);
    const Workbook book = Workbook::open(path);
    const office::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.displayText(1, 1), "5");
    EXPECT_EQ(sheet.displayText(1, 2), " 1/10");
    EXPECT_EQ(sheet.displayText(1, 3), "1/2");
    EXPECT_EQ(sheet.displayText(1, 4), "########");
    EXPECT_EQ(sheet.displayText(1, 5), "1" + std::string(300, '0'));
    EXPECT_EQ(sheet.value(1, 6).type, CellType::Invalid);  // no time of day has infinite seconds
}

// A number cell whose text is a whole number past 2^53 keeps its digits beside its double; any
// other number keeps its double alone.
TEST(UntrustedXlsx, WholeNumbersPastTheDoubleKeepTheirDigits) {
    // Digits are kept only for a plain whole number whose double differs from it. 9007199254740993
    // is 2^53 + 1 and rounds to 2^53, so its digits stay. 110101199003071232 is its double
    // exactly, so nothing extra is kept. Blanks, a '+' and leading zeros are dropped from the kept
    // digits. An exponent or a decimal point keeps the double alone.
    const struct {
        const char* v;
        const char* digits;
        double number;
    } cases[] = {
        {"110101199003071234", "110101199003071234", 110101199003071234.0},
        {" +0009007199254740993 ", "9007199254740993", 9007199254740992.0},
        {"-9007199254740993", "-9007199254740993", -9007199254740992.0},
        {"123456789012345678901234", "123456789012345678901234", 1.2345678901234568e23},
        {"9007199254740991", "", 9007199254740991.0},
        {"9007199254740992", "", 9007199254740992.0},  // exactly its double
        {"110101199003071232", "", 110101199003071232.0},
        {"1e20", "", 1e20},
        {"110101199003071234.0", "", 110101199003071234.0},
    };
    std::string rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
                "\"><v>" + cases[i].v + "</v></c></row>";
    const Workbook book = Workbook::open(packageWithSheet("whole-numbers.xlsx", worksheet(rows)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].v);
        const office::CellValue value = book.sheet(0).value(static_cast<int>(i) + 1, 1);
        EXPECT_EQ(value.type, CellType::Number);
        EXPECT_EQ(value.text.str(), cases[i].digits);
        EXPECT_EQ(value.number, cases[i].number);
    }
    // Under General the 18 digits show as 1.10101E+17, by the 11-character rule.
    EXPECT_EQ(book.sheet(0).displayText(1, 1), "1.10101E+17");
    // A marked copy keeps them.
    const std::string copyPath = tempPath("whole-numbers-copy.xlsx");
    book.saveCopy(copyPath);
    const Workbook copy = Workbook::open(copyPath);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("copy of ") + cases[i].v);
        // Whole CellValues are compared, so the copy must keep the kept digits as well as the
        // double.
        EXPECT_EQ(copy.sheet(0).value(static_cast<int>(i) + 1, 1),
                  book.sheet(0).value(static_cast<int>(i) + 1, 1));
    }
}

// Style 0 is General and style 1 uses code 164. The code is pasted into the attribute as given, so
// callers write quotes as &quot;.
std::string stylesWithCode(const std::string& code) {
    return std::string("<styleSheet xmlns=\"") + office_test::kMainNs +
           "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"" + code +
           "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf "
           "numFmtId=\"164\"/></cellXfs></styleSheet>";
}

std::string repeatedText(const std::string& piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// A number format code past the 255 characters (UTF-16 units) spreadsheet programs keep refuses
// the workbook, whether a cell uses it or not; a code at the limit shows its cells.
TEST(UntrustedXlsx, FormatCodesPastTheLimitAreRefused) {
    // Lengths count UTF-16 units after the XML is read. 253 Chinese characters plus two quotes
    // make 255 and are accepted. 254 plus two make 256 and are refused. 127 smileys count 254
    // units, plus 2 quotes make 256. `used` false puts A1 on style 0, so the refusal does not
    // depend on a cell using the code.
    const struct {
        const char* name;
        std::string code;  // as the XML attribute holds it
        bool used;
        std::string shown;  // of 5 in A1 under the code, "" when the workbook is refused
    } cases[] = {
        {"255-zeros", std::string(254, '#') + "0", true, "5"},
        {"256-zeros", std::string(256, '0'), true, ""},
        {"256-semicolons-unused", std::string(256, ';'), false, ""},
        {"255-characters-of-chinese", "&quot;" + repeatedText("中", 253) + "&quot;", true,
         repeatedText("中", 253)},
        {"256-characters-of-chinese", "&quot;" + repeatedText("中", 254) + "&quot;", true, ""},
        // characters past the basic plane count two
        {"128-smileys", "&quot;" + repeatedText("\xF0\x9F\x98\x80", 127) + "&quot;", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = handMadeParts(false);
        parts[kStyles].second = stylesWithCode(c.code);
        parts[kSheet1].second = worksheet(std::string("<row r=\"1\"><c r=\"A1\" s=\"") +
                                          (c.used ? "1" : "0") + "\"><v>5</v></c></row>");
        const std::string path = tempPath(std::string(c.name) + ".xlsx");
        writeZip(path, parts);
        if (c.shown.empty()) {
            EXPECT_EQ(openFailure(path), "工作簿的数字格式超过255个字符的上限:" + path);
            continue;
        }
        const Workbook book = Workbook::open(path);
        EXPECT_EQ(book.sheet(0).displayText(1, 1), c.shown);
    }
}

// ---- .xls --------------------------------------------------------------------------------

std::string le16(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
// Little-endian: the low 16 bits first, each half low byte first.
std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
// Copies the double's eight bytes as they are held in memory.
std::string le64(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}
// A BIFF record: its 16-bit type, the 16-bit length of its body, then the body.
std::string rec(unsigned type, const std::string& body) { return le16(type) + le16(static_cast<unsigned>(body.size())) + body; }
// Places are 0-based here, row then column, with XF index 0. place(4, 2) is the cell the reader
// names C5.
std::string place(unsigned row, unsigned column) { return le16(row) + le16(column) + le16(0); }
// A BOF record: version, substream kind, then 12 zero bytes. The tests use kind 0x0005 for the
// globals, 0x0010 for a worksheet, 0x0020 for a chart, 0x0040 for a macro sheet and 0x0006 for a
// module.
std::string bof(unsigned version, unsigned kind) { return rec(0x0809, le16(version) + le16(kind) + std::string(12, '\0')); }
// A BIFF8 string: a 16-bit character count, an option byte 0 for one byte per character, then the
// characters.
std::string compressed(const std::string& latin) { return le16(static_cast<unsigned>(latin.size())) + '\0' + latin; }

// A BIFF8 stream: the globals' records, one worksheet "S" holding `cells`.
std::string biffStream(const std::string& globals, const std::string& cells,
                       unsigned version = 0x0600) {
    // The globals begin with their BOF. boundSheet(0) has the same size as any other BOUNDSHEET,
    // so it is used to measure where the sheet starts. For example, with no globals: a 20-byte
    // BOF, a 13-byte BOUNDSHEET and a 4-byte EOF put the sheet's BOF at 37.
    const std::string head = bof(version, 0x0005) + globals;
    const auto boundSheet = [](std::size_t at) {
        // Offset, visibility 0, type 0 (worksheet), name length 1, option byte 0, then the name
        // "S".
        return rec(0x0085, le32(static_cast<std::uint32_t>(at)) + std::string("\0\0\x01\0S", 5));
    };
    const std::size_t sheetAt = head.size() + boundSheet(0).size() + 4;
    return head + boundSheet(sheetAt) + rec(0x000A, "") + bof(version, 0x0010) + cells +
           rec(0x000A, "");
}

// Writes `stream` as the only stream of a new compound file at a temp path and returns that path.
// The stream name defaults to "Workbook"; one case passes "Book" instead.
std::string writeCompound(const std::string& name, const std::string& stream,
                          const char* streamName = "Workbook") {
    const std::string path = tempPath(name);
    // Called on every write, before any gsf object is made.
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    EXPECT_NE(sink, nullptr);
    GsfOutfile* file = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(file, streamName, FALSE);
    gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    gsf_output_close(child);
    gsf_output_close(GSF_OUTPUT(file));  // closes the file under it too
    g_object_unref(child);
    g_object_unref(file);
    g_object_unref(sink);
    return path;
}

// An SST declaring one string in total and one unique string, "abc".
const std::string kOneString = rec(0x00FC, le32(1) + le32(1) + compressed("abc"));

TEST(UntrustedXls, RecordsThatDoNotHoldWhatTheyDeclareAreNoWorkbook) {
    // cut-record declares 255 body bytes and carries 6. mulrk-past-iv starts at column 255 and
    // holds two RK entries, so its last column is 256. text-longer-than-its-record declares 1000
    // characters and holds 3. strings-longer-than-the-table declares two strings, and the second
    // claims 50 characters but holds one. no-records is 16 zero bytes.
    const struct {
        const char* name;
        std::string stream;
        const char* streamName;
        const char* cell = "";
    } cases[] = {
        {"cut-record", biffStream("", le16(0x0203) + le16(255) + place(0, 0)), "Workbook"},
        {"string-index-past-table", biffStream(kOneString, rec(0x00FD, place(0, 0) + le32(5))), "Workbook", ",单元格S!A1"},
        {"not-a-number", biffStream("", rec(0x0203, place(0, 0) + le64(std::nan("")))), "Workbook", ",单元格S!A1"},
        {"infinity", biffStream("", rec(0x0203, place(4, 2) + le64(HUGE_VAL))), "Workbook", ",单元格S!C5"},
        {"column-past-iv", biffStream("", rec(0x0203, place(0, 256) + le64(1))), "Workbook"},
        {"mulrk-past-iv", biffStream("", rec(0x00BD, le16(0) + le16(255) + le16(0) + le32(2) + le16(0) + le32(2) + le16(256))), "Workbook"},
        {"short-mulrk", biffStream("", rec(0x00BD, le16(0) + le16(0))), "Workbook"},
        {"text-longer-than-its-record", biffStream("", rec(0x0204, place(0, 0) + le16(1000) + '\0' + "abc")), "Workbook"},
        {"strings-longer-than-the-table", biffStream(rec(0x00FC, le32(2) + le32(2) + compressed("abc") + le16(50) + '\0' + "x"), ""), "Workbook"},
        {"biff5", biffStream("", rec(0x0203, place(0, 0) + le64(1)), 0x0500), "Workbook"},
        {"biff5-book-stream", biffStream("", rec(0x0203, place(0, 0) + le64(1))), "Book"},
        {"no-records", std::string(16, '\0'), "Workbook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeCompound(std::string(c.name) + ".xls", c.stream, c.streamName);
        EXPECT_EQ(openFailure(path), "文件不是有效的Excel工作簿:" + path + c.cell);
    }
}

// The .xls twin of the format limit: a FORMAT record holds codes of up to 65,535 characters.
TEST(UntrustedXls, FormatCodesPastTheLimitAreRefused) {
    // The FORMAT record gives index 164 a code of `length` characters. The only XF record uses
    // font 0 and format 164, and place()'s XF index 0 points at it, so A1 is shown under the code.
    for (const std::size_t length : {255, 256}) {
        SCOPED_TRACE(length);
        const std::string globals =
            rec(0x041E, le16(164) + compressed(std::string(length - 1, '#') + "0")) +
            rec(0x00E0, le16(0) + le16(164) + std::string(16, '\0'));
        const std::string path =
            writeCompound("format-" + std::to_string(length) + ".xls",
                          biffStream(globals, rec(0x0203, place(0, 0) + le64(5))));
        if (length > 255)
            EXPECT_EQ(openFailure(path), "工作簿的数字格式超过255个字符的上限:" + path);
        else
            EXPECT_EQ(Workbook::open(path).sheet(0).displayText(1, 1), "5");
    }
}

// A BIFF8 string of 16-bit units: the count, an option byte 1, then each unit low byte first.
std::string wideText(const std::u16string& units) {
    std::string bytes = le16(static_cast<unsigned>(units.size())) + '\x01';
    for (const char16_t unit : units) bytes += le16(unit);
    return bytes;
}

// The .xls twin of the escaped halves: its texts are UTF-16 already.
TEST(UntrustedXls, HalvesAndNumbersAtTheDoublesRimsReadExact) {
    const auto label = [](unsigned row, const std::u16string& units) {
        return rec(0x0204, place(row, 0) + wideText(units));
    };
    const auto number = [](unsigned row, double value) {
        return rec(0x0203, place(row, 0) + le64(value));
    };
    // Case i is written at 0-based row i, which expectCells reads as row i + 1. The two row
    // numbers must stay in step with the order of the cases.
    const std::vector<ExactCell> cases = {
        {"pair", label(0, u"\xD83D\xDE00"), CellType::Text, kGrin},
        {"lone-high", label(1, u"\xD83Dx"), CellType::Text, kReplacement + "x"},
        {"lone-high-at-end", label(2, u"x\xD83D"), CellType::Text, "x" + kReplacement},
        {"lone-low", label(3, u"\xDE00"), CellType::Text, kReplacement},
        {"high-high-low", label(4, u"\xD83D\xD83D\xDE00"), CellType::Text, kReplacement + kGrin},
        {"least-subnormal", number(5, 5e-324), CellType::Number, "5E-324", 5e-324},
        {"subnormal", number(6, -1e-320), CellType::Number, "-1E-320", -1e-320},
        {"largest", number(7, 1.7976931348623157e308), CellType::Number, "1.7977E+308",
         1.7976931348623157e308, "1.79769313486232E308"},
    };
    std::string cells;
    for (const ExactCell& c : cases) cells += c.xml;
    expectCells(Workbook::open(writeCompound("exact-cells.xls", biffStream("", cells))), cases);
}

// A BOOLERR record or a formula's result holds 1 or 0 for a boolean; another byte is kept as
// its number, as an .xlsx boolean other than 1 or 0 is kept.
TEST(UntrustedXls, BooleansAreOneOrZeroOrAreKeptAsInvalid) {
    // BOOLERR: the value byte, then a flag byte 0, which marks it as a truth value rather than an
    // error.
    const auto boolErr = [](unsigned row, char value) {
        return rec(0x0205, place(row, 0) + value + '\0');
    };
    const auto computed = [](unsigned row, char value) {
        // A boolean result: 1, a byte, the value, three bytes, then 0xFFFF where a number's
        // exponent would stand.
        return rec(0x0006, place(row, 0) + std::string("\x01\0", 2) + value +
                               std::string(3, '\0') + "\xff\xff" + std::string(6, '\0'));
    };
    // A byte other than 1 or 0 reads as InvalidBoolean and shows the byte's value as a number: 2,
    // or 255 for 0xFF.
    const std::vector<ExactCell> cases = {
        {"one", boolErr(0, 1), CellType::Boolean, "TRUE", 1, "True"},
        {"zero", boolErr(1, 0), CellType::Boolean, "FALSE", 0, "False"},
        {"two", boolErr(2, 2), CellType::InvalidBoolean, "2"},
        {"computed-one", computed(3, 1), CellType::Boolean, "TRUE", 1, "True"},
        {"computed-255", computed(4, '\xff'), CellType::InvalidBoolean, "255"},
    };
    std::string cells;
    for (const ExactCell& c : cases) cells += c.xml;
    expectCells(Workbook::open(writeCompound("booleans.xls", biffStream("", cells))), cases);
}

TEST(UntrustedXls, DeclaredCountsAndPlacesAreNotTrusted) {
    // The shared string table declares four billion strings and holds one; the active tab
    // names a sheet that does not exist.
    const std::string globals = rec(0x003D, std::string(10, '\0') + le16(7) + std::string(6, '\0')) +
                                rec(0x00FC, le32(0xFFFFFFFFu) + le32(0xFFFFFFFFu) + compressed("abc"));
    const Workbook book = Workbook::open(
        writeCompound("declared.xls", biffStream(globals, rec(0x00FD, place(2, 1) + le32(0)))));
    // The out-of-range tab falls back to the first sheet. The LABELSST at 0-based (2, 1) shows
    // "abc" at row 3 column 2.
    EXPECT_EQ(book.activeSheetIndex(), 0);
    EXPECT_EQ(book.sheet(0).displayText(3, 2), "abc");
    EXPECT_EQ(book.sheet(0).usedRange(), (office::UsedRange{3, 2, 3, 2}));
}

TEST(UntrustedXls, TextsGoOnInContinueRecordsAndChartsKeepTheirCells) {
    // A formula's text result split over a CONTINUE that switches to two-byte characters; a
    // chart inside the sheet carries cell records of its own, which are not the sheet's.
    const std::string formula = rec(0x0006, place(0, 0) + std::string(6, '\0') + "\xff\xff" +
                                                std::string(6, '\0'));
    // The STRING record declares 4 characters and carries 2 one-byte ones. Its CONTINUE starts
    // with option byte 1, so the other 2 are read as two-byte units.
    const std::string text = rec(0x0207, le16(4) + '\0' + "ab") + rec(0x003C, "\x01" + std::string("\x2D\x4E\x87\x65", 4));
    // A chart substream inside the sheet, with its own BOF, a NUMBER and an EOF. Its EOF must not
    // end the sheet, because the NUMBER after it still has to read.
    const std::string chart = bof(0x0600, 0x0020) + rec(0x0203, place(5, 5) + le64(9)) + rec(0x000A, "");
    const std::string cells = formula + text + chart + rec(0x0203, place(1, 0) + le64(2.5));
    const Workbook book = Workbook::open(writeCompound("continue.xls", biffStream("", cells)));
    const office::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.displayText(1, 1), "ab中文");
    EXPECT_EQ(sheet.displayText(2, 1), "2.5");
    EXPECT_EQ(sheet.value(6, 6).type, CellType::Empty);
    // The chart's cell at 0-based (5, 5) adds nothing to the range, which stays A1:A2.
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 2, 1}));
}

// A BIFF8 stream of two sheets with `active` the active one: "C", whose substream is `first`
// (its BOF to its EOF) and whose BOUNDSHEET names `kind` as what it is, and the worksheet "S"
// holding `cells`.
std::string twoSheetStream(const std::string& first, char kind, const std::string& cells,
                           unsigned active) {
    // WINDOW1 names `active` as the active tab. Each BOUNDSHEET gives an offset, visibility 0, the
    // type `kind`, name length 1, option byte 0 and a one-letter name. "C" starts after the two
    // BOUNDSHEETs and the globals' EOF, and "S" starts right after `first`.
    const std::string head = bof(0x0600, 0x0005) +
                             rec(0x003D, std::string(10, '\0') + le16(active) + std::string(6, '\0'));
    const auto boundSheet = [](std::size_t at, char what, char name) {
        return rec(0x0085, le32(static_cast<std::uint32_t>(at)) + '\0' + what + '\x01' + '\0' + name);
    };
    const std::size_t firstAt = head.size() + 2 * boundSheet(0, 0, 'C').size() + 4;
    return head + boundSheet(firstAt, kind, 'C') + boundSheet(firstAt + first.size(), 0, 'S') +
           rec(0x000A, "") + first + bof(0x0600, 0x0010) + cells + rec(0x000A, "");
}

// A chart, dialog or macro sheet is a sheet with no cells: as the active sheet it is refused
// with what it is, and the worksheet after it still reads. A dialog sheet opens as a worksheet
// and says what it is in its WSBOOL; a module sheet of older versions holds macros.
TEST(UntrustedXls, AChartDialogOrMacroSheetIsNoSheetToRead) {
    const std::string cell = rec(0x0203, place(0, 0) + le64(7));
    const std::string eof = rec(0x000A, "");
    // The dialog and worksheet cases differ only in WSBOOL: 0x0411 has bit 0x0010 set and 0x04C1
    // does not.
    const struct {
        const char* name;
        std::string substream;
        char kind;  // in the BOUNDSHEET
        office::SheetKind read;
        const char* refusal;  // "" for a worksheet
    } cases[] = {
        {"chart", bof(0x0600, 0x0020) + rec(0x1002, std::string(16, '\0')) + cell + eof, 2,
         office::SheetKind::Chart, "活动页是图表,不是工作表:C"},
        {"dialog", bof(0x0600, 0x0010) + rec(0x0081, le16(0x0411)) + cell + eof, 0,
         office::SheetKind::Dialog, "活动页是对话框,不是工作表:C"},
        {"macro", bof(0x0600, 0x0040) + cell + eof, 1, office::SheetKind::Macro,
         "活动页是宏表,不是工作表:C"},
        {"module", bof(0x0600, 0x0006) + eof, 6, office::SheetKind::Macro,
         "活动页是宏表,不是工作表:C"},
        {"worksheet", bof(0x0600, 0x0010) + rec(0x0081, le16(0x04C1)) + cell + eof, 0,
         office::SheetKind::Worksheet, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first open makes "C" the active tab. "S" must read in every case, and C's own cell
        // shows only when C is a worksheet.
        const Workbook book = Workbook::open(writeCompound(
            std::string("kind-") + c.name + ".xls",
            twoSheetStream(c.substream, c.kind, rec(0x0203, place(1, 1) + le64(2.5)), 0)));
        EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"C", "S"}));
        EXPECT_EQ(book.sheet(0).kind(), c.read);
        EXPECT_EQ(book.sheet(1).kind(), office::SheetKind::Worksheet);
        EXPECT_EQ(book.sheet(1).displayText(2, 2), "2.5");
        if (!*c.refusal) {
            EXPECT_EQ(book.activeSheet().displayText(1, 1), "7");
            continue;
        }
        // A sheet of another kind keeps none of its cell records, so its used range is empty.
        EXPECT_EQ(book.sheet(0).usedRange(), office::UsedRange{});
        // activeSheet() must throw a WorkbookError whose text names the kind and the sheet.
        // Returning normally counts as a failure.
        try {
            book.activeSheet();
            ADD_FAILURE() << "the active sheet is no worksheet";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
        // The same substream with "S" as the active tab: the workbook opens and its active sheet
        // is "S".
        const Workbook after = Workbook::open(writeCompound(
            std::string("kind-") + c.name + "-after.xls",
            twoSheetStream(c.substream, c.kind, rec(0x0203, place(1, 1) + le64(2.5)), 1)));
        EXPECT_EQ(after.activeSheet().name(), "S");
    }
}

// A sheet whose place names no BOF of its own, inside the globals or past the stream, is
// missing: its cells are nowhere.
TEST(UntrustedXls, ASheetWhoseRecordsAreMissingRefusesTheWorkbook) {
    // Offset 0 points at the globals' own BOF, 20 points just after it, and 1,000,000 points past
    // the end of the stream.
    for (const std::uint32_t offset : {0u, 20u, 1000000u}) {
        SCOPED_TRACE(offset);
        std::string stream = biffStream("", rec(0x0203, place(0, 0) + le64(1)));
        // Finds the BOUNDSHEET's type bytes. Skipping its 4-byte header reaches the 32-bit offset,
        // which is overwritten.
        const std::size_t boundSheet = stream.find(std::string("\x85\x00", 2));
        ASSERT_NE(boundSheet, std::string::npos);
        stream.replace(boundSheet + 4, 4, le32(offset));
        const std::string path = writeCompound("lost-sheet.xls", stream);
        EXPECT_EQ(openFailure(path), "文件不是有效的Excel工作簿:" + path + ",找不到工作表的内容:S");
    }
}

}  // namespace
