// Date, time and number format settings, as the run-time library's date and number routines use them.
#pragma once

#include <string>

namespace rtl {

struct FormatSettings {
    std::string ShortDateFormat = "yyyy/M/d";
    std::string LongDateFormat = "yyyy'年'M'月'd'日'";
    std::string ShortTimeFormat = "H:mm";
    std::string LongTimeFormat = "H:mm:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string TimeAMString = "上午";
    std::string TimePMString = "下午";

    bool operator==(const FormatSettings&) const = default;
};

// The settings of the user's locale; the program works with the Chinese (PRC) locale's values.
FormatSettings localeFormatSettings();

}  // namespace rtl
