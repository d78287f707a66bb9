// Fuzz target: any worksheet XML, packed with a fixed workbook, shared strings and styles
// into an .xlsx, reads or fails with a WorkbookError; what reads shows every cell. Mutating
// the XML inside a valid package reaches the cell reader, which mutated zip bytes rarely do.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/office/sheet_data.h"
#include "platform/office/workbook.h"

namespace {

const char* const kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<workbookPr date1904="0"/><bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kWorkbookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
const char* const kStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>a</t></si><si><r><t>b</t></r></si></sst>)";
const char* const kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="# ??/??"/><numFmt numFmtId="165" formatCode="[&gt;]0"/></numFmts>)"
    R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>)"
    R"(<xf numFmtId="10"/><xf numFmtId="22"/></cellXfs></styleSheet>)";

bool writePackage(const std::string& path, const std::string& sheet) {
    const std::vector<std::pair<const char*, std::string>> parts = {
        {"xl/workbook.xml", kWorkbook},
        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
        {"xl/sharedStrings.xml", kStrings},
        {"xl/styles.xml", kStyles},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0) - 1),
                                 ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + ".xlsx";
    if (!writePackage(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    try {
        office::Workbook book = office::Workbook::open(path);
        const office::Sheet& sheet = book.activeSheet();
        sheet.usedRange();
        sheet.data().forEachCell([&](int row, int column, const office::StoredCell&) {
            sheet.displayText(row, column);
        });
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
