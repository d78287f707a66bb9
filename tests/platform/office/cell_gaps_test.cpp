// Cells that hold nothing, nothing valid or no computed value: a cell with no value is blank
// whatever its type; a date text that names no date, a boolean other than 1 or 0 and a formula
// without its result are kept as such, for the transfer to refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/office/hand_made_package.h"
#include "platform/office/workbook.h"
#include "platform/rtl/date_serial.h"

using office::CellType;
using office::Workbook;
using office::WorkbookError;
using office_test::handMadeParts;
using office_test::kSheet1;
using office_test::Parts;
using office_test::tempPath;
using office_test::worksheet;
using office_test::writeZip;

namespace {

// A cell of its own row, in column A.
struct GapCell {
    const char* name;
    std::string xml;  // the <c> without a reference
    CellType type;
    std::string shown = {};
    double number = 0;  // Number and DateTime
};

// The cases one to a row, from row 1 down.
Workbook readCells(const std::string& name, const std::vector<GapCell>& cases) {
    std::string rows;
    for (std::size_t i = 0; i < cases.size(); ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\">" + cases[i].xml + "</row>";
    Parts parts = handMadeParts(false);
    parts[kSheet1].second = worksheet(rows);
    const std::string path = tempPath(name);
    writeZip(path, parts);
    return Workbook::open(path);
}

void expectCells(const office::Sheet& sheet, const std::vector<GapCell>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const GapCell& c = cases[i];
        SCOPED_TRACE(c.name);
        const int row = static_cast<int>(i) + 1;
        const office::CellValue value = sheet.value(row, 1);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(sheet.displayText(row, 1), c.shown);
        if (c.type == CellType::Number || c.type == CellType::DateTime) {
            EXPECT_NEAR(value.number, c.number, 1e-9);
        }
        if (c.type == CellType::Invalid || c.type == CellType::InvalidBoolean) {
            EXPECT_EQ(value.text.str(), c.shown);
        }
    }
}

TEST(CellGaps, ACellWithNoValueIsBlankWhateverItsType) {
    const std::vector<GapCell> cases = {
        {"boolean", R"(<c t="b"/>)", CellType::Empty},
        {"boolean-empty-value", R"(<c t="b"><v></v></c>)", CellType::Empty},
        {"shared-string", R"(<c t="s"/>)", CellType::Empty},
        {"shared-string-empty-index", R"(<c t="s"><v></v></c>)", CellType::Empty},
        {"number-empty-value", R"(<c><v></v></c>)", CellType::Empty},
        {"error", R"(<c t="e"><v/></c>)", CellType::Empty},
        {"date-of-blanks", R"(<c t="d"><v> </v></c>)", CellType::Empty},
        {"formula-text-empty-result", R"(<c t="str"><f>""</f><v></v></c>)", CellType::Empty},
        {"boolean-with-value", R"(<c t="b"><v>0</v></c>)", CellType::Boolean, "FALSE"},
    };
    const Workbook book = readCells("no-values.xlsx", cases);
    expectCells(book.sheet(0), cases);
    // Blank cells take no room: the sheet's last rows are the boolean's.
    EXPECT_EQ(book.sheet(0).usedRange(), (office::UsedRange{9, 1, 9, 1}));
}

TEST(CellGaps, IsoCellsReadAsDatesOrTimesOrAreKeptAsInvalid) {
    const double may6 = rtl::encodeDate(2024, 5, 6);
    const double half10 = 10.5 / 24;
    const std::vector<GapCell> cases = {
        {"no-such-day", R"(<c t="d"><v>2024-02-30</v></c>)", CellType::Invalid, "2024-02-30"},
        {"no-such-hour", R"(<c t="d"><v>T25:00:00</v></c>)", CellType::Invalid, "T25:00:00"},
        {"basic-format", R"(<c t="d"><v>20240506</v></c>)", CellType::Invalid, "20240506"},
        {"past-the-end-of-day", R"(<c t="d"><v>2024-05-06T24:30:00</v></c>)", CellType::Invalid,
         "2024-05-06T24:30:00"},
        {"minute-60", R"(<c t="d"><v>2024-05-06T10:60</v></c>)", CellType::Invalid,
         "2024-05-06T10:60"},
        {"second-60", R"(<c t="d"><v>10:30:60</v></c>)", CellType::Invalid, "10:30:60"},
        {"seconds-not-digits", R"(<c t="d"><v>2024-05-06T10:30:xx</v></c>)", CellType::Invalid,
         "2024-05-06T10:30:xx"},
        {"trailing-text", R"(<c t="d"><v>2024-05-06 morning</v></c>)", CellType::Invalid,
         "2024-05-06 morning"},
        {"time-alone", R"(<c t="d"><v>10:30:00</v></c>)", CellType::DateTime, "10:30:00", half10},
        {"time-alone-after-t", R"(<c t="d"><v>T10:30</v></c>)", CellType::DateTime, "10:30:00",
         half10},
        {"end-of-day", R"(<c t="d"><v>2024-05-06T24:00:00</v></c>)", CellType::DateTime, "2024/5/7",
         may6 + 1},
        {"end-of-no-day", R"(<c t="d"><v>24:00:00</v></c>)", CellType::Invalid, "24:00:00"},
        {"date-and-time", R"(<c t="d"><v>2024-05-06T10:30:00</v></c>)", CellType::DateTime,
         "2024/5/6 10:30:00", may6 + half10},
        {"fraction-and-zone", R"(<c t="d"><v>2024-05-06 10:30:00.000Z</v></c>)", CellType::DateTime,
         "2024/5/6 10:30:00", may6 + half10},
        {"offset-as-written", R"(<c t="d"><v>2024-05-06T10:30:00+08:00</v></c>)",
         CellType::DateTime, "2024/5/6 10:30:00", may6 + half10},
        {"before-1900", R"(<c t="d"><v>1800-01-01</v></c>)", CellType::DateTime, "1800/1/1",
         rtl::encodeDate(1800, 1, 1)},
    };
    const Workbook book = readCells("iso-dates.xlsx", cases);
    expectCells(book.sheet(0), cases);
}

// A boolean is 1 or 0; anything else is kept as the file writes it.
TEST(CellGaps, BooleansAreOneOrZeroOrAreKeptAsInvalid) {
    const std::vector<GapCell> cases = {
        {"one", R"(<c t="b"><v>1</v></c>)", CellType::Boolean, "TRUE"},
        {"zero", R"(<c t="b"><v>0</v></c>)", CellType::Boolean, "FALSE"},
        {"one-among-blanks", R"(<c t="b"><v> 1 </v></c>)", CellType::Boolean, "TRUE"},
        {"two", R"(<c t="b"><v>2</v></c>)", CellType::InvalidBoolean, "2"},
        {"minus-one", R"(<c t="b"><v>-1</v></c>)", CellType::InvalidBoolean, "-1"},
        {"word", R"(<c t="b"><v>TRUE</v></c>)", CellType::InvalidBoolean, "TRUE"},
        {"lower-case-word", R"(<c t="b"><v>true</v></c>)", CellType::InvalidBoolean, "true"},
        {"computed-two", R"(<c t="b"><f>2</f><v>2</v></c>)", CellType::InvalidBoolean, "2"},
    };
    const Workbook book = readCells("booleans.xlsx", cases);
    expectCells(book.sheet(0), cases);
    EXPECT_EQ(office::ValueText(book.sheet(0).value(4, 1)), "2");
}

TEST(CellGaps, NumbersTooSmallForADoubleReadAsZero) {
    const std::vector<GapCell> cases = {
        {"underflow", R"(<c><v>1e-400</v></c>)", CellType::Number, "0", 0},
        {"negative-underflow", R"(<c><v>-2.5E-999</v></c>)", CellType::Number, "0", 0},
        {"fraction-underflow", R"(<c><v>0.0001e-330</v></c>)", CellType::Number, "0", 0},
        {"least-subnormal", R"(<c><v>5e-324</v></c>)", CellType::Number, "5E-324", 5e-324},
    };
    const Workbook book = readCells("underflow.xlsx", cases);
    expectCells(book.sheet(0), cases);
    // Too large is still no number a cell holds.
    Parts parts = handMadeParts(false);
    parts[kSheet1].second = worksheet(R"(<row r="1"><c r="A1"><v>1000e306</v></c></row>)");
    const std::string path = tempPath("overflow.xlsx");
    writeZip(path, parts);
    EXPECT_THROW(Workbook::open(path), WorkbookError);
}

// Programs that do not calculate write a formula with no <v>, or with an empty one.
TEST(CellGaps, AFormulaWithoutAComputedValueIsKeptAsSuch) {
    const std::vector<GapCell> cases = {
        {"no-value", R"(<c><f>1+1</f></c>)", CellType::NoResult},
        {"empty-value", R"(<c><f>SUM(B1:B2)</f><v></v></c>)", CellType::NoResult},
        {"boolean", R"(<c t="b"><f>TRUE()</f><v/></c>)", CellType::NoResult},
        {"text-without-value", R"(<c t="str"><f>"a"&amp;"b"</f></c>)", CellType::NoResult},
        {"shared", R"(<c><f t="shared" si="0"/></c>)", CellType::NoResult},
        {"computed", R"(<c><f>1+1</f><v>2</v></c>)", CellType::Number, "2", 2},
        {"computed-text", R"(<c t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)", CellType::Text, "ab"},
    };
    const Workbook book = readCells("uncalculated.xlsx", cases);
    const office::Sheet& sheet = book.sheet(0);
    expectCells(sheet, cases);
    // Such a cell holds something: its row counts among the sheet's rows.
    EXPECT_EQ(sheet.usedRange(), (office::UsedRange{1, 1, 7, 1}));
    EXPECT_EQ(office::ValueText(sheet.value(1, 1)), "");
}

}  // namespace
