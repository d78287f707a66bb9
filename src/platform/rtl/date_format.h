// Formatting date serials with the classic run-time library's date-time pattern letters.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/format_settings.h"

namespace rtl {

// Letters match in either case; a run of the same character counts as one
// token (so "Mm" is two tokens).
//   c           fs.ShortDateFormat, then " " and fs.LongTimeFormat unless
//               hours, minutes and seconds are all zero
//   d dd        day; ddd, dddd short and long day name; ddddd
//               fs.ShortDateFormat; dddddd (or more) fs.LongDateFormat
//   m mm        month, or minutes when the letter token before was h;
//               mmm, mmmm (or more) short and long month name
//   yy yyyy     two-digit year for one or two letters, four digits for more
//   e ee eee    year as yy (without a leading zero for one e), yyyy for three
//   g gg        era name ("公元")
//   h hh n nn s ss   hour, minute, second; a 12-hour clock when am/pm, a/p or
//               ampm follows before the next h, or came before
//   z zz zzz    milliseconds
//   t tt        fs.ShortTimeFormat, fs.LongTimeFormat
//   am/pm a/p   written as spelled in the pattern; ampm fs.TimeAMString or
//               fs.TimePMString; aaa, aaaa short and long day name
//   / :         fs.DateSeparator, fs.TimeSeparator
//   '..' ".."   literal text (to the end of the pattern when unclosed)
// Any other character is copied. Formats pulled in by c, ddddd, dddddd, t
// and tt expand one level deep only. An empty pattern means "c". Names are
// the Chinese (PRC) locale's; a serial outside years 1 to 9999 shows zeros
// and empty names.
std::string formatDateTime(std::string_view pattern, double serial, const FormatSettings& fs);

// "yyyy-mm-dd hh:nn:ss.zzz", the interpreter's fixed display of dates.
std::string dateTimeToText(double serial);

}  // namespace rtl
