// Workbooks a few kilobytes on disk that a reader holding every cell's own copy of a shared
// string, a whole worksheet's XML tree, every row or string they name, or every element they
// leave open, would take gigabytes to open (see make_hostile_workbooks.py). Each opens in a
// child process whose address space may grow by no more than 256 MB past what the test process
// already maps; under the address sanitizer, whose quarantine alone may fill that room, the
// child opens them unbounded and only what it read is checked.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/office/format_table.h"
#include "platform/office/kept_budget.h"
#include "platform/office/sheet_cell.h"
#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"
#include "platform/rtl/sanitizer.h"
#include "support/script_files.h"

namespace {

constexpr long long kAllowedBytes = 256LL << 20;

// How an open under the limit ended.
enum class Outcome { Opened, Refused, Failed };

struct Ended {
    Outcome outcome = Outcome::Failed;
    std::string message;  // the reader's, when it refused the file
};

long long mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// The child checks what it read, and reports by its exit status and the message it writes
// into a pipe; a reader that runs out of the allowed memory dies of bad_alloc or a signal.
Ended openLimited(const std::string& path, int expectedCells, const std::string& firstText) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlim_t limit = static_cast<rlim_t>(mappedBytes() + kAllowedBytes);
        const rlimit bound{limit, limit};
        if (!rtl::kAddressSanitizer) setrlimit(RLIMIT_AS, &bound);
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
        } catch (const office::WorkbookError& e) {
            const std::string message = e.what();
            status = write(pipeEnds[1], message.data(), message.size()) ==
                             static_cast<ssize_t>(message.size())
                         ? 1
                         : 5;
        } catch (...) {
            status = 2;
        }
        std::_Exit(status);
    }
    close(pipeEnds[1]);
    Ended ended;
    char chunk[512];
    for (ssize_t got = 0; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        ended.message.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ended.outcome = Outcome::Opened;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) ended.outcome = Outcome::Refused;
    return ended;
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
    EXPECT_EQ(openLimited(path("shared_string.xlsx"), 30000, xlsxText).outcome, Outcome::Opened);
    // The string goes on in CONTINUE records; one open outside the limit gives it to compare.
    const office::Workbook xls = office::Workbook::open(path("shared_string.xls"));
    const std::string xlsText = xls.activeSheet().value(1, 1).text;
    const std::u16string units = office::Utf16(xlsText);
    ASSERT_EQ(units.size(), 65535u);
    EXPECT_EQ(units.back(), static_cast<char16_t>(0x4E00 + 65534 % 20000));
    EXPECT_EQ(openLimited(path("shared_string.xls"), 20000, xlsText).outcome, Outcome::Opened);
}

// Codes at the limit show their cells, the text under 255 '@' cut to what a cell holds.
TEST_F(HostileWorkbookTest, FormatsAtTheLimitShowTheirCells) {
    EXPECT_EQ(openLimited(path("zeros_at_limit.xlsx"), 50, "").outcome, Outcome::Opened);
    EXPECT_EQ(openLimited(path("text_at_limit.xlsx"), 50, std::string(32767, 'a')).outcome,
              Outcome::Opened);
    const office::Workbook zeros = office::Workbook::open(path("zeros_at_limit.xlsx"));
    EXPECT_EQ(zeros.activeSheet().displayText(50, 1), std::string(253, '0') + "50");
    const office::Workbook texts = office::Workbook::open(path("text_at_limit.xlsx"));
    EXPECT_EQ(texts.activeSheet().displayText(50, 1), std::string(32767, 'a'));
}

TEST_F(HostileWorkbookTest, ASheetOfEmptyElementsIsReadAsItUnpacks) {
    EXPECT_EQ(openLimited(path("empty_elements.xlsx"), 0, "").outcome, Outcome::Opened);
}

// Millions of rows or strings, one sheet part named by a thousand sheets, elements nested
// millions deep, number format codes of millions of characters or thousands of codes: each is
// refused with the limit it passed, inside the allowed memory.
TEST_F(HostileWorkbookTest, WhatIsKeptAndHowDeepElementsNestAreBounded) {
    const struct {
        const char* name;
        std::string (*message)(const std::string&);
    } cases[] = {
        {"many_sheets.xlsx", office::TooMuchKeptText},
        {"long_sheets.xlsx", office::TooMuchKeptText},
        {"empty_strings.xlsx", office::TooMuchKeptText},
        {"nested_runs.xlsx", office::TooDeepText},
        {"unclosed.xlsx", office::TooDeepText},
        // Number formats of millions of characters, in one styles part or in many, on a cell
        // or on 50; codes at the limit are parsed once each and count as kept.
        {"long_format.xlsx", office::TooLongFormatText},
        {"long_formats.xlsx", office::TooLongFormatText},
        {"fifteen_styles.xlsx", office::TooLongFormatText},
        {"zeros_format.xlsx", office::TooLongFormatText},
        {"text_format.xlsx", office::TooLongFormatText},
        {"long_format.xls", office::TooLongFormatText},
        {"many_formats.xlsx", office::TooMuchKeptText},
        // The digits a whole number keeps beyond its double count with the cell.
        {"long_integers.xlsx", office::TooMuchKeptText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = openLimited(path(c.name), 0, "");
        EXPECT_EQ(ended.outcome, Outcome::Refused);
        EXPECT_EQ(ended.message, c.message(path(c.name)));
    }
}

}  // namespace
