// A workbook package made by hand as its XML parts, for the reader tests: two sheets, shared
// and inline strings, custom number formats, dates before 1900 and the sheet's extra days.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/office/workbook.h"
#include "support/temp_database.h"

namespace office_test {

// A file of this run's own folder.
inline std::string tempPath(const std::string& name) {
    return testing_support::runDirectory() + "/" + name;
}

using Parts = std::vector<std::pair<std::string, std::string>>;

inline void writeZip(const std::string& path, const Parts& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

inline const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline Parts handMadeParts(bool date1904) {
    const std::string main = kMainNs;
    const std::string rel = kRelNs;
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main +
                                "\" xmlns:r=\"" + rel + "\">" + "<workbookPr date1904=\"" +
                                (date1904 ? "1" : "0") + "\"/>" +
                                "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
                                "<sheet name=\"导入\" sheetId=\"1\" r:id=\"rId1\"/><sheet "
                                "name=\"带前缀\" sheetId=\"2\" r:id=\"rId2\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel +
             R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
             R"(<Relationship Id="rId2" Type=")" +
             rel +
             R"(/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
             R"(<Relationship Id="rId3" Type=")" +
             rel +
             R"(/sharedStrings" Target="sharedStrings.xml"/>)"
             R"(<Relationship Id="rId4" Type=")" +
             rel + R"(/styles" Target="styles.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main +
                                     "\" count=\"4\" uniqueCount=\"4\">"
                                     "<si><t>共享文本</t></si>"
                                     "<si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r><rPh "
                                     "sb=\"0\" eb=\"1\"><t>ふ</t></rPh></si>"
                                     "<si><t xml:space=\"preserve\">  带空格  </t></si>"
                                     "<si><t>换行_x000D_符</t></si></sst>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main +
             "\">"
             "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
             "<numFmt numFmtId=\"165\" formatCode=\"0.00\"/><numFmt numFmtId=\"166\" "
             "formatCode=\"hh:mm\"/></numFmts>"
             "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf "
             "numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
             "<xf numFmtId=\"166\"/><xf numFmtId=\"10\"/><xf "
             "numFmtId=\"49\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
             "\"><sheetData>"
             "<row r=\"1\">"
             "<c r=\"A1\" t=\"s\"><v>0</v></c>"
             "<c r=\"B1\" t=\"inlineStr\"><is><t>内联文本</t></is></c>"
             "<c r=\"C1\" t=\"s\"><v>1</v></c>"
             "<c r=\"D1\" t=\"inlineStr\"><is><r><t>内</t></r><r><t>联</t></r></is></c>"
             "<c r=\"E1\" t=\"s\"><v>2</v></c>"
             "<c r=\"F1\" t=\"s\"><v>3</v></c></row>"
             "<row r=\"2\">"
             "<c r=\"A2\" s=\"1\" t=\"d\"><v>1800-01-01T00:00:00</v></c>"
             "<c r=\"B2\" s=\"1\" t=\"d\"><v>1899-12-30</v></c>"
             "<c r=\"C2\" s=\"1\"><v>0</v></c>"
             "<c r=\"D2\" s=\"1\"><v>60</v></c>"
             "<c r=\"E2\" s=\"4\"><v>0.75</v></c>"
             "<c r=\"F2\" t=\"d\"><v>2024-05-06T10:30:00</v></c>"
             "<c r=\"G2\" s=\"3\"><v>45296</v></c></row>"
             "<row r=\"3\">"
             "<c t=\"b\"><v>1</v></c>"
             "<c t=\"e\"><v>#DIV/0!</v></c>"
             "<c t=\"str\"><f>A1&amp;\"x\"</f><v>公式</v></c>"
             "<c s=\"2\"><v>0</v></c>"
             "<c s=\"5\"><v>0.5</v></c>"
             "<c s=\"2\"/>"
             "<c s=\"6\"><v>1.5E3</v></c></row>"
             "<row r=\"5\"><c r=\"B5\"><v>-12.5</v></c></row>"
             "</sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet xmlns:x=\"" + main +
             "\"><x:sheetData>"
             "<x:row r=\"2\"><x:c r=\"C2\" "
             "t=\"inlineStr\"><x:is><x:t>前缀</x:t></x:is></x:c></x:row>"
             "</x:sheetData></x:worksheet>"},
    };
}

// Where the parts stand among handMadeParts.
inline constexpr std::size_t kWorkbook = 2;
inline constexpr std::size_t kWorkbookRels = 3;
inline constexpr std::size_t kSharedStrings = 4;
inline constexpr std::size_t kStyles = 5;
inline constexpr std::size_t kSheet1 = 6;

// A worksheet part whose sheetData holds `rows`.
inline std::string worksheet(const std::string& rows) {
    return std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// The message opening `path` ends with; "" when it opens.
inline std::string openFailure(const std::string& path) {
    try {
        office::Workbook::open(path);
        return {};
    } catch (const office::WorkbookError& e) {
        return e.what();
    }
}

}  // namespace office_test
