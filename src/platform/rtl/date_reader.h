// Reading date and time texts the way the classic desktop run-time library reads them.
#pragma once

#include <string_view>

#include "platform/rtl/date_serial.h"
#include "platform/rtl/format_settings.h"

namespace rtl {

// A date is two or three numbers between fs.DateSeparator, in the order of the
// first of y, m and d in fs.ShortDateFormat (YMD, MDY or DMY; MDY without any).
// Digit counts are free. Two numbers leave out the year, which is `thisYear`;
// a year of one or two digits falls in the hundred years that start fifty
// years before `thisYear`. One more separator may follow the date.
// A time is hours[:minutes[:seconds[.msec]]] with fs.TimeSeparator and
// fs.DecimalSeparator; msec is the number of milliseconds (1 to 3 digits, so
// ".5" is 5 ms); "AM"/"PM" or fs.TimeAMString/TimePMString may come before or
// after it. A lone number therefore reads as an hour.
// Blanks (spaces) may surround every part; anything else left over fails.

// A date, optionally followed by a time, or a time alone (on day 0, 1899-12-30).
bool tryStrToDateTime(std::string_view text, const FormatSettings& fs, double& out,
                      int thisYear = currentYear());
bool tryStrToDate(std::string_view text, const FormatSettings& fs, double& out,
                  int thisYear = currentYear());
bool tryStrToTime(std::string_view text, const FormatSettings& fs, double& out);

}  // namespace rtl
