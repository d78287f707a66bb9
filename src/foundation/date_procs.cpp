// Shared date procedures.
#include "foundation/date_procs.h"

#include <optional>

#include "foundation/globals.h"
#include "platform/rtl/date_reader.h"

namespace {

struct Layout {
    const char* format;
    char separator;
};

// Every layout is year first and the reader ignores digit counts, so in effect
// the separators '-', '/' and '.' are tried in that order.
constexpr Layout kLayouts[] = {
    {"yyyy-mm-dd", '-'}, {"yyyy-m-d", '-'}, {"yy-mm-dd", '-'}, {"yy-m-d", '-'},
    {"yyyy/mm/dd", '/'}, {"yyyy/m/d", '/'}, {"yy/mm/dd", '/'}, {"yy/m/d", '/'},
    {"yyyy.mm.dd", '.'}, {"yyyy.m.d", '.'}, {"yy.mm.dd", '.'}, {"yy.m.d", '.'},
};

}  // namespace

double ParseDateLoose(std::string_view text) { return ParseDateLoose(text, rtl::currentYear()); }

double ParseDateLoose(std::string_view text, int thisYear) {
    rtl::FormatSettings fs = ProgramFormatSettings;
    std::optional<double> firstRead;
    for (const Layout& layout : kLayouts) {
        fs.ShortDateFormat = layout.format;
        fs.DateSeparator = layout.separator;
        double value;
        if (!rtl::tryStrToDateTime(text, fs, value, thisYear)) continue;
        if (value > 0) return value;
        // A date on or before 1899-12-30 reads as 0 or less under any of the
        // separators; report the first such reading rather than the last try.
        if (!firstRead) firstRead = value;
    }
    return firstRead.value_or(0);
}
