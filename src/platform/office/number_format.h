// Spreadsheet number format codes: the built-in codes by id and the text a code makes of a
// value, as a spreadsheet program with Chinese (PRC) settings shows it. Never locale-dependent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/office/sheet_data.h"

namespace office {

inline constexpr std::string_view kGeneralFormat = "General";

// The code of a built-in format id; "" for an id with no built-in code.
std::string BuiltinNumberFormat(int id);

// True when the code's first section shows a date or a time (y, m, d, aaa, h, s, AM/PM, [h]
// outside literals), so the cell's value is a date.
bool IsDateFormat(std::string_view code);

// A number in the General format: at most 11 characters besides the sign, fixed while that
// fits, else scientific ("1.23457E+11", "1.234E-05").
std::string GeneralNumberText(double value);

// The code a date is shown with when its own code shows no date: "yyyy/m/d", with
// " h:mm:ss" for a time of day, or "h:mm:ss" alone for a time.
std::string DefaultDateFormat(double serial);

// A format code parsed once, as a workbook keeps it for the cells it shows.
class NumberFormat {
public:
    explicit NumberFormat(std::string code);

    const std::string& code() const { return m_code; }
    // See IsDateFormat.
    bool isDate() const;
    // True when a date cell under the code shows its day (a year, a month, a day or a weekday),
    // not only a time: under "yyyy-mm-dd" the sheet's day 0 shows as 1900-01-00, under "h:mm"
    // as a time of day.
    bool showsDay() const;
    // The first section shows elapsed time ([h], [mm], [s]) and no day: the value is a length of
    // time, counted on the sheet's own serial rather than the calendar.
    bool isDuration() const;
    // Shows a number as General alone: under General's name in any language ("G/通用格式",
    // "Standard", ...), or under a code of one text section ("@", "@\"元\"", "@@").
    bool isGeneral() const;
    // False when the code holds parts this reader does not show as the spreadsheet does: numeral
    // systems ([DBNum1]), the system's own date formats ([$-F800]), eras, other languages' month
    // and day names, or brackets it does not know.
    bool faithful() const;
    // The displayed text of the cell, at most kMaxCellChars characters. Elapsed times ([h], [mm],
    // [s]) count the serial the sheet holds, which in the 1904 date system starts 1904-01-01 and
    // may be negative: such a length of time shows with its sign ("-12:00:00").
    std::string text(const StoredCell& cell, bool date1904 = false) const;
    // The bytes the parsed code keeps besides the object itself.
    std::size_t keptBytes() const;

    struct Parsed;

private:
    std::string m_code;
    std::shared_ptr<const Parsed> m_parsed;
};

// DefaultDateFormat(serial) parsed, once for all cells.
const NumberFormat& DefaultDateNumberFormat(double serial);

// The displayed text of a cell's value under `code` (parsed on each call).
std::string FormatCellText(const StoredCell& cell, std::string_view code);

}  // namespace office
