// The marked copy of a workbook: sheet names the writer refuses are replaced by plain names
// that no other sheet has, and a save that fails leaves nothing at the chosen path.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/office/hand_made_package.h"
#include "platform/office/workbook.h"

using office::Workbook;
using office_test::handMadeParts;
using office_test::Parts;
using office_test::tempPath;
using office_test::writeZip;
using Names = std::vector<std::string>;

namespace {

// A workbook whose sheets have these names, each holding its own name in A1.
std::string workbookOfSheets(const std::string& file, const Names& names) {
    const std::string rel = office_test::kRelNs;
    const std::string main = office_test::kMainNs;
    Parts parts = handMadeParts(false);
    std::string sheets, rels;
    parts.resize(office_test::kSheet1);  // without the worksheets
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        sheets += "<sheet name=\"" + names[i] + "\" sheetId=\"" + n + "\" r:id=\"rS" + n + "\"/>";
        rels += "<Relationship Id=\"rS" + n + "\" Type=\"" + rel +
                "/worksheet\" Target=\"worksheets/s" + n + ".xml\"/>";
        parts.push_back({"xl/worksheets/s" + n + ".xml",
                         "<worksheet xmlns=\"" + main +
                             "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                             names[i] + "</t></is></c></row></sheetData></worksheet>"});
    }
    parts[office_test::kWorkbook].second = "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" + sheets +
                      "</sheets></workbook>";
    parts[office_test::kWorkbookRels].second =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        rels + "<Relationship Id=\"rSt\" Type=\"" + rel +
        "/styles\" Target=\"styles.xml\"/></Relationships>";
    const std::string path = tempPath(file);
    writeZip(path, parts);
    return path;
}

TEST(MarkedCopy, RefusedSheetNamesBecomePlainNamesNoOtherSheetHas) {
    const std::string longName(40, 'x');
    const struct {
        const char* name;
        Names names;
        Names copied;
    } cases[] = {
        {"after-sheet2", {"Sheet2", "bad[name]"}, {"Sheet2", "Sheet3"}},
        {"before-sheet1", {"bad[name]", "Sheet1"}, {"Sheet2", "Sheet1"}},
        {"in-any-case", {"a:b", "SHEET1", "sheet2"}, {"Sheet3", "SHEET1", "sheet2"}},
        {"several", {"a?b", "c*d", "Sheet3", "e/f"}, {"Sheet1", "Sheet2", "Sheet3", "Sheet4"}},
        {"too-long", {longName, "Sheet1"}, {"Sheet2", "Sheet1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book = Workbook::open(workbookOfSheets(std::string(c.name) + ".xlsx", c.names));
        book.markCell(1, 2, 1, "行:2:失败");
        const std::string copyPath = tempPath(std::string(c.name) + "-copy.xlsx");
        ASSERT_NO_THROW(book.saveCopy(copyPath));
        const Workbook copy = Workbook::open(copyPath);
        EXPECT_EQ(copy.sheetNames(), c.copied);
        // Each sheet keeps its cells, whatever it is called now.
        for (int i = 0; i < copy.sheetCount(); ++i)
            EXPECT_EQ(copy.sheet(i).displayText(1, 1), c.names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(copy.sheet(1).displayText(2, 1), "行:2:失败");
    }
}

// Files of the folder whose names hold `stem`: the copy, and the hidden file it is written to
// first (".<name>.<tag>.tmp").
Names filesNaming(const std::string& folder, const std::string& stem) {
    Names found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(stem) != std::string::npos) found.push_back(name);
    }
    return found;
}

// A child saves the copy with its files cut at a few kilobytes; its exit status says whether
// the save was refused with the reader's error.
bool saveFailsUnderAFileSizeLimit(const Workbook& book, const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        const rlimit bound{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &bound);
        int status = 3;
        try {
            book.saveCopy(path);
            status = 2;
        } catch (const office::WorkbookError&) {
            status = 0;
        } catch (...) {
            status = 4;
        }
        std::_Exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MarkedCopy, AFailedSaveLeavesNothingAtThePath) {
    Workbook book = Workbook::open(workbookOfSheets("big.xlsx", {"one", "two"}));
    for (int row = 2; row <= 3000; ++row)
        book.markCell(0, row, 1,
                      "行:" + std::to_string(row) + ":失败 " + std::to_string(row * 7919));
    const std::string folder = tempPath("failed-save");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/big-copy.xlsx";
    ASSERT_TRUE(saveFailsUnderAFileSizeLimit(book, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(filesNaming(folder, "big-copy"), Names{});

    // An earlier copy stays as it was.
    const Workbook small = Workbook::open(workbookOfSheets("small.xlsx", {"one"}));
    small.saveCopy(path);
    ASSERT_TRUE(saveFailsUnderAFileSizeLimit(book, path));
    EXPECT_EQ(Workbook::open(path).sheetNames(), Names{"one"});
    EXPECT_EQ(filesNaming(folder, "big-copy"), Names{"big-copy.xlsx"});
}

}  // namespace
