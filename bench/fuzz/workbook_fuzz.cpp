// Fuzz target: any file handed to the workbook reader (.xlsx or .xls, told by content) opens
// or fails with a WorkbookError, in bounded time and memory; what opens shows every cell and
// saves a marked copy. Never a crash, another exception, or an over-read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"

namespace {

// The reader takes a path: each input is written to a file of this process.
std::string inputPath(const char* suffix) {
    return "/tmp/velmora-fuzz-" + std::to_string(getpid()) + suffix;
}

void showEveryCell(office::Workbook& book) {
    for (int i = 0; i < book.sheetCount(); ++i) {
        const office::Sheet& sheet = book.sheet(i);
        sheet.usedRange();
        sheet.headerNames(1);
        sheet.data().forEachCell([&](int row, int column, const office::StoredCell&) {
            sheet.displayText(row, column);
            office::ValueText(sheet.value(row, column));
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = inputPath(".in");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        office::Workbook book = office::Workbook::open(path);
        showEveryCell(book);
        book.markCell(book.activeSheetIndex(), 1, 1, "标记");
        book.saveCopy(inputPath(".xlsx"));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
