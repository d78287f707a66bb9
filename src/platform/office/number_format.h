// Spreadsheet number format codes: the built-in codes by id and the text a code makes of a
// value, as a spreadsheet program with Chinese (PRC) settings shows it. Never locale-dependent.
#pragma once

#include <string>
#include <string_view>

#include "platform/office/sheet_data.h"

namespace office {

inline constexpr std::string_view kGeneralFormat = "General";

// The code of a built-in format id; "" for an id with no built-in code.
std::string BuiltinNumberFormat(int id);

// True when the code's first section shows a date or a time (y, m, d, h, s, AM/PM, [h] outside
// literals), so the cell's value is a date.
bool IsDateFormat(std::string_view code);

// True when a date cell under `code` shows its day (a year, a month or a day), not only a time:
// under "yyyy-mm-dd" the sheet's day 0 shows as 1900-01-00, under "h:mm" as a time of day.
bool ShowsDay(std::string_view code);

// A number in the General format: at most 11 characters besides the sign, fixed while that
// fits, else scientific ("1.23457E+11", "1.234E-05").
std::string GeneralNumberText(double value);

// The code a date is shown with when its own code shows no date: "yyyy/m/d", with
// " h:mm:ss" for a time of day, or "h:mm:ss" alone for a time.
std::string DefaultDateFormat(double serial);

// The displayed text of a cell's value under `code`.
std::string FormatCellText(const StoredCell& cell, std::string_view code);

}  // namespace office
