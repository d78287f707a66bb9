// Opens each workbook named on the command line as the transfer does, shows every cell as the
// transfer shows it, and prints the cells and the bytes of their shown texts or the reader's
// message, with the seconds the open and the texts took:
//   workbook_open FILE...
// The exit status is 0 when every file opened; bench/workbook_memory.sh runs it under
// /usr/bin/time for the peak memory.
#include <chrono>
#include <cstdio>

#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        try {
            const office::Workbook book = office::Workbook::open(argv[i]);
            long long cells = 0;
            long long shown = 0;
            for (int s = 0; s < book.sheetCount(); ++s) {
                const office::Sheet& sheet = book.sheet(s);
                sheet.data().forEachCell([&](int row, int column, const office::StoredCell&) {
                    ++cells;
                    shown += static_cast<long long>(sheet.displayText(row, column).size());
                });
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("%s: %lld cells, %lld bytes shown, %.3f s\n", argv[i], cells, shown,
                        took.count());
        } catch (const office::WorkbookError& e) {
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("%s: refused, %.3f s: %s\n", argv[i], took.count(), e.what());
            status = 1;
        }
    }
    return status;
}
