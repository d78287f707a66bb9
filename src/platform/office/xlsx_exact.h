// Cells that libxlsxwriter would not write as they are: texts holding what reads as an escape
// ("_x0041_" reads back as "A") and doubles its 16 printed digits cannot carry
// (0.30000000000000004, or the largest double, which reads back as infinity).
#pragma once

#include <xlsxwriter.h>

#include <map>
#include <string>
#include <vector>

namespace office {

// The text with every "_xHHHH_" in it kept literal: its '_' written as "_x005F_". So is an
// "_xHHHH" before a control character, which the library writes as an escape of its own.
// NUL, U+FFFE and U+FFFF, which XML cannot hold and the library does not escape, become
// "_x0000_", "_xFFFE_" and "_xFFFF_".
std::string EscapeXlsxText(const std::string& text);

// The text written through the library, escaped, in a cell of at most kMaxCellChars
// characters before escaping; bytes that are no UTF-8 are written as U+FFFD. A text whose
// escapes push it past what the library takes keeps its longest start that fits; `cut` then
// becomes true.
lxw_error WriteXlsxText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                        const std::string& text, lxw_format* format, bool& cut);

// Numbers go through the library; those whose printed digits would not read back to the same
// double, and whole numbers with digits of their own past the double's, are noted and their
// exact digits put into the package once the library has written it.
class XlsxExactNumbers {
public:
    // `sheetNumber` counts the worksheets from 1 in the order they were added.
    // `digits`, when given, are written in place of the double's.
    lxw_error write(lxw_worksheet* sheet, int sheetNumber, lxw_row_t row, lxw_col_t column,
                    double value, lxw_format* format, const std::string& digits = {});
    // Rewrites the sheets that hold noted numbers in the closed package; false on failure.
    bool apply(const std::string& path) const;

    struct Noted {
        std::string reference;  // "B7"
        double value;
        std::string digits;  // "" for the double's own
    };

private:
    std::map<int, std::vector<Noted>> m_sheets;
};

}  // namespace office
