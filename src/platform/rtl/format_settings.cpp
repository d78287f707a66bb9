// The locale's date, time and number format settings.
#include "platform/rtl/format_settings.h"

namespace rtl {

// The member defaults are the Chinese (PRC) locale's values; the program does
// not follow the machine's locale, so its texts read the same everywhere.
FormatSettings localeFormatSettings() { return FormatSettings{}; }

}  // namespace rtl
