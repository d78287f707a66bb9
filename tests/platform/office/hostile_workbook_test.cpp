// Workbooks a few kilobytes on disk that a reader holding every cell's own copy of a shared
// string, or a whole worksheet's XML tree, would take gigabytes to open (see
// make_hostile_workbooks.py). Each opens in a child process whose address space may grow by
// no more than 256 MB past what the test process already maps.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/office/sheet_cell.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"
#include "support/script_files.h"

namespace {

constexpr long long kAllowedBytes = 256LL << 20;

// How an open under the limit ended.
enum class Outcome { Opened, Refused, Failed };

long long mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// The child checks what it read, and reports by its exit status; a reader that runs out of
// the allowed memory dies of bad_alloc or a signal.
Outcome openLimited(const std::string& path, int expectedCells, const std::string& firstText) {
    const pid_t child = fork();
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(mappedBytes() + kAllowedBytes);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        int status = 3;
        try {
            const office::Workbook book = office::Workbook::open(path);
            const office::Sheet& sheet = book.activeSheet();
            int cells = 0;
            bool same = true;
            sheet.data().forEachCell([&](int, int, const office::StoredCell& cell) {
                ++cells;
                same = same && cell.value.text.str() == firstText;
            });
            status = cells == expectedCells && same ? 0 : 4;
        } catch (const office::WorkbookError&) {
            status = 1;
        } catch (...) {
            status = 2;
        }
        std::_Exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return Outcome::Failed;
    switch (WEXITSTATUS(status)) {
        case 0:
            return Outcome::Opened;
        case 1:
            return Outcome::Refused;
        default:
            return Outcome::Failed;
    }
}

class HostileWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder().empty()) << "make_hostile_workbooks.py failed"; }

    static std::string path(const char* name) { return folder() + "/" + name; }
    static std::string folder() {
        return testing_support::ScriptFolder(
            std::string(VELMORA_OFFICE_TEST_DIR) + "/make_hostile_workbooks.py", "hostile");
    }
};

TEST_F(HostileWorkbookTest, OneSharedStringInManyCellsIsHeldOnce) {
    const std::string xlsxText(100000, 'a');
    EXPECT_EQ(openLimited(path("shared_string.xlsx"), 30000, xlsxText), Outcome::Opened);
    // The string goes on in CONTINUE records; one open outside the limit gives it to compare.
    const office::Workbook xls = office::Workbook::open(path("shared_string.xls"));
    const std::string xlsText = xls.activeSheet().value(1, 1).text;
    const std::u16string units = office::Utf16(xlsText);
    ASSERT_EQ(units.size(), 65535u);
    EXPECT_EQ(units.back(), static_cast<char16_t>(0x4E00 + 65534 % 20000));
    EXPECT_EQ(openLimited(path("shared_string.xls"), 20000, xlsText), Outcome::Opened);
}

TEST_F(HostileWorkbookTest, ASheetOfEmptyElementsIsReadAsItUnpacks) {
    EXPECT_EQ(openLimited(path("empty_elements.xlsx"), 0, ""), Outcome::Opened);
}

}  // namespace
