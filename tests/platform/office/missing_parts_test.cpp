// Workbooks whose parts are not there, or there twice: a part the workbook refers to but lacks
// refuses the workbook with the reader's message; targets with "." and ".." resolve.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/office/hand_made_package.h"
#include "platform/office/workbook.h"

using office::Workbook;
using office::WorkbookError;
using office_test::handMadeParts;
using office_test::kSharedStrings;
using office_test::kSheet1;
using office_test::kStyles;
using office_test::kWorkbook;
using office_test::kWorkbookRels;
using office_test::openFailure;
using office_test::Parts;
using office_test::tempPath;
using office_test::worksheet;
using office_test::writeZip;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MissingParts, APartTheWorkbookNamesButLacksRefusesIt) {
    const Parts whole = handMadeParts(false);
    const std::string bad = "文件不是有效的Excel工作簿:";
    struct Case {
        const char* name;
        Parts parts;
        std::string reason;  // after the path
    };
    std::vector<Case> cases;
    {
        Parts parts = whole;
        parts.erase(parts.begin() + kSheet1);
        cases.push_back({"sheet-part", parts, ",缺少部件:xl/worksheets/sheet1.xml"});
    }
    {
        Parts parts = whole;
        parts.erase(parts.begin() + kWorkbookRels);
        cases.push_back({"workbook-rels", parts, ",缺少部件:xl/_rels/workbook.xml.rels"});
    }
    {
        // Without it every format would be General and a date its serial.
        Parts parts = whole;
        parts.erase(parts.begin() + kStyles);
        cases.push_back({"styles-part", parts, ",缺少部件:xl/styles.xml"});
    }
    {
        Parts parts = whole;
        parts.erase(parts.begin() + kSharedStrings);
        cases.push_back({"shared-strings-part", parts, ",缺少部件:xl/sharedStrings.xml"});
    }
    // A sheet whose id names no relationship, or one to a part that is no sheet, or a worksheet
    // relationship whose part is another part of the workbook: the sheet's cells are nowhere.
    const std::string sheetId = "r:id=\"rId2\"";
    const std::string sheetRel = "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"";
    const struct {
        const char* name;
        std::size_t part;
        std::string from, to;
    } notSheets[] = {
        {"unknown-id", kWorkbook, sheetId, "r:id=\"rId9\""},
        {"no-id", kWorkbook, " " + sheetId, ""},
        {"id-of-the-shared-strings", kWorkbook, sheetId, "r:id=\"rId3\""},
        {"id-of-the-styles", kWorkbook, sheetId, "r:id=\"rId4\""},
        {"id-of-the-workbook", kWorkbookRels, sheetRel, "/officeDocument\" Target=\"workbook.xml\""},
        {"worksheet-that-is-the-workbook", kWorkbookRels, sheetRel,
         "/worksheet\" Target=\"workbook.xml\""},
        {"worksheet-that-is-the-styles", kWorkbookRels, sheetRel,
         "/worksheet\" Target=\"styles.xml\""},
    };
    for (const auto& n : notSheets) {
        Parts parts = whole;
        parts[n.part].second = replaced(parts[n.part].second, n.from, n.to);
        cases.push_back({n.name, parts, ",找不到工作表的内容:带前缀"});
    }
    {
        // Names are found without regard to case, so these two are one part twice.
        Parts parts = whole;
        parts.push_back({"xl/worksheets/Sheet1.xml", parts[kSheet1].second});
        cases.push_back({"names-differing-in-case", parts, ",部件重复:xl/worksheets/Sheet1.xml"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath(std::string("missing-") + c.name + ".xlsx");
        writeZip(path, c.parts);
        EXPECT_EQ(openFailure(path), bad + path + c.reason);
    }
}

// A chart sheet is a sheet of the workbook with no cells, as a dialog or macro sheet is. Active,
// it is refused as the sheet to read, with what it is; the worksheets after it still read.
TEST(MissingParts, ChartSheetsCountAmongTheSheetsWithoutCells) {
    const struct {
        const char* type;  // the relationship's
        const char* folder;
        const char* root;
        office::SheetKind kind;
        const char* refusal;
    } cases[] = {
        {"/chartsheet", "chartsheets", "chartsheet", office::SheetKind::Chart,
         "活动页是图表,不是工作表:图表"},
        {"/dialogsheet", "dialogsheets", "dialogsheet", office::SheetKind::Dialog,
         "活动页是对话框,不是工作表:图表"},
        {"/xlMacrosheet", "macrosheets", "xm:macrosheet", office::SheetKind::Macro,
         "活动页是宏表,不是工作表:图表"},
        {"/xlIntlMacrosheet", "macrosheets", "xm:macrosheet", office::SheetKind::Macro,
         "活动页是宏表,不是工作表:图表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Parts parts = handMadeParts(false);
        const std::string book = replaced(
            replaced(parts[kWorkbook].second, "<sheets>",
                     "<sheets><sheet name=\"图表\" sheetId=\"3\" r:id=\"rId5\"/>"),
            "activeTab=\"1\"", "activeTab=\"0\"");
        parts[kWorkbook].second = book;
        const std::string part = std::string(c.folder) + "/sheet1.xml";
        parts[kWorkbookRels].second =
            replaced(parts[kWorkbookRels].second, "</Relationships>",
                     std::string("<Relationship Id=\"rId5\" Type=\"") + office_test::kRelNs +
                         c.type + "\" Target=\"" + part + "\"/></Relationships>");
        // Cells a macro sheet holds are no worksheet's.
        parts.push_back({"xl/" + part,
                         std::string("<") + c.root + " xmlns=\"" + office_test::kMainNs +
                             "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                             "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></" +
                             c.root + ">"});
        const std::string path = tempPath("chart-sheet.xlsx");
        writeZip(path, parts);
        const Workbook active = Workbook::open(path);
        EXPECT_EQ(active.sheetNames(), (std::vector<std::string>{"图表", "导入", "带前缀"}));
        EXPECT_EQ(active.sheet(0).kind(), c.kind);
        EXPECT_EQ(active.sheet(0).usedRange(), office::UsedRange{});
        EXPECT_EQ(active.sheet(1).kind(), office::SheetKind::Worksheet);
        EXPECT_EQ(active.sheet(1).displayText(1, 1), "共享文本");
        try {
            active.activeSheet();
            ADD_FAILURE() << "the active sheet is no worksheet";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }

        parts[kWorkbook].second = replaced(book, "activeTab=\"0\"", "activeTab=\"1\"");
        writeZip(path, parts);
        EXPECT_EQ(Workbook::open(path).activeSheet().name(), "导入");
    }
}

// A zip may hold two entries of one name; which one a part is cannot be told.
TEST(MissingParts, TwoEntriesOfOneNameRefuseTheWorkbook) {
    Parts parts = handMadeParts(false);
    parts.push_back({"xl/worksheets/sheetZ.xml", worksheet(R"(<row r="1"><c><v>7</v></c></row>)")});
    const std::string made = tempPath("twice-made.xlsx");
    writeZip(made, parts);
    std::ifstream in(made, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name stands in the entry's header and in the directory.
    int renamed = 0;
    for (std::size_t at = bytes.find("sheetZ.xml"); at != std::string::npos;
         at = bytes.find("sheetZ.xml", at), ++renamed)
        bytes[at + 5] = '1';
    ASSERT_EQ(renamed, 2);
    const std::string path = tempPath("twice.xlsx");
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(openFailure(path),
              "文件不是有效的Excel工作簿:" + path + ",部件重复:xl/worksheets/sheet1.xml");
}

// Targets resolve as paths do: "./" stays in the folder, ".." steps up, wherever they stand.
TEST(MissingParts, DottedTargetsResolve) {
    for (const char* target :
         {"./worksheets/sheet1.xml", "../xl/./worksheets/sheet1.xml",
          "worksheets/../worksheets/sheet1.xml", "/xl/./worksheets/sheet1.xml"}) {
        SCOPED_TRACE(target);
        Parts parts = handMadeParts(false);
        parts[kWorkbookRels].second =
            replaced(parts[kWorkbookRels].second, "Target=\"worksheets/sheet1.xml\"",
                     std::string("Target=\"") + target + "\"");
        const std::string path = tempPath("dotted.xlsx");
        writeZip(path, parts);
        const Workbook book = Workbook::open(path);
        EXPECT_EQ(book.sheet(0).displayText(1, 1), "共享文本");
    }
}

}  // namespace
