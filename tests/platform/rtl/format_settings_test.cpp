// The locale's format settings.
#include "platform/rtl/format_settings.h"

#include <gtest/gtest.h>

namespace {

// The expected values are fixed. The test passes only where localeFormatSettings gives a
// year-first date with '/', a 24-hour time with no leading zero on the hour, and these AM and PM
// strings.
TEST(FormatSettings, LocaleIsChinesePrc) {
    const rtl::FormatSettings fs = rtl::localeFormatSettings();
    // Separators are turned into one-character strings so that every field is compared the same
    // way and the trace names the failing field.
    struct Field {
        const char* name;
        std::string actual;
        std::string expected;
    };
    const Field fields[] = {
        {"ShortDateFormat", fs.ShortDateFormat, "yyyy/M/d"},
        {"LongTimeFormat", fs.LongTimeFormat, "H:mm:ss"},
        {"ShortTimeFormat", fs.ShortTimeFormat, "H:mm"},
        {"DateSeparator", std::string(1, fs.DateSeparator), "/"},
        {"TimeSeparator", std::string(1, fs.TimeSeparator), ":"},
        {"DecimalSeparator", std::string(1, fs.DecimalSeparator), "."},
        {"TimeAMString", fs.TimeAMString, "上午"},
        {"TimePMString", fs.TimePMString, "下午"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.actual, f.expected);
    }
}

}  // namespace
