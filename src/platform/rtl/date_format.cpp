// Formatting date serials with the classic run-time library's date-time pattern letters.
#include "platform/rtl/date_format.h"

#include <cstdio>

#include "platform/rtl/date_serial.h"
#include "platform/rtl/ascii_case.h"

namespace rtl {

namespace {

// Chinese (PRC) locale names; index 0 is Sunday or January.
constexpr std::string_view kShortDayNames[] = {"周日", "周一", "周二", "周三",
                                               "周四", "周五", "周六"};
constexpr std::string_view kLongDayNames[] = {"星期日", "星期一", "星期二", "星期三",
                                              "星期四", "星期五", "星期六"};
constexpr std::string_view kShortMonthNames[] = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                                 "7月", "8月", "9月", "10月", "11月", "12月"};
constexpr std::string_view kLongMonthNames[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr std::string_view kEraName = "公元";

// Formats nested deeper than this are dropped, which also stops a format
// that names itself.
constexpr int kMaxDepth = 2;

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiUpper(text[at + i]) != asciiUpper(prefix[i])) return false;
    }
    return true;
}

class Formatter {
public:
    // Splits the serial once into the date and time fields that every later token reads. The
    // weekday stays -1 when the date fields can't be encoded back to a day number.
    Formatter(double serial, const FormatSettings& fs) : m_fs(fs) {
        decodeDate(serial, m_year, m_month, m_day);
        decodeTime(serial, m_hour, m_minute, m_second, m_msec);
        double day;
        // Serial day 0 (1899-12-30) was a Saturday.
        if (tryEncodeDate(m_year, m_month, m_day, day)) {
            // Day 0 gives (0 + 6) % 7 = 6, the index of Saturday in the name tables. The outer + 7
            // and % 7 keep negative days in range, so day -1 gives 5, Friday.
            m_weekDay = static_cast<int>(((static_cast<long long>(day) + 6) % 7 + 7) % 7);
        }
    }

    std::string run(std::string_view pattern) {
        // An empty pattern behaves as "C": the short date, plus the long time when the time isn't
        // midnight.
        append(pattern.empty() ? std::string_view("C") : pattern, 0);
        return std::move(m_out);
    }

private:
    void append(std::string_view format, int depth);
    // Handles the letter token `token` whose run starts at `start` and whose
    // count is `count`; returns how far the letter consumed the format.
    std::size_t letter(std::string_view format, std::size_t start, std::size_t next, char token,
                       int count, bool& use12Hour, int depth);
    std::size_t halfDay(std::string_view format, std::size_t at, bool& use12Hour);
    void number(int value, int digits);
    void dayName(bool longName);
    void monthName(bool longName);
    static bool twelveHourFollows(std::string_view format, std::size_t from);

    // Held by reference, so the settings must outlive the formatter; formatDateTime builds and
    // uses it within one call.
    const FormatSettings& m_fs;
    int m_year = 0, m_month = 0, m_day = 0;
    int m_hour = 0, m_minute = 0, m_second = 0, m_msec = 0;
    // -1 marks an unknown weekday, and dayName then writes nothing.
    int m_weekDay = -1;
    std::string m_out;
};

void Formatter::number(int value, int digits) {
    char buf[16];
    // Zero-pads to at least digits places and never truncates: 7 with 2 gives "07", and 2024 with
    // 2 gives "2024".
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    m_out += buf;
}

void Formatter::dayName(bool longName) {
    if (m_weekDay < 0) return;
    m_out += (longName ? kLongDayNames : kShortDayNames)[m_weekDay];
}

void Formatter::monthName(bool longName) {
    if (m_month < 1) return;
    m_out += (longName ? kLongMonthNames : kShortMonthNames)[m_month - 1];
}

// An hour runs on a 12-hour clock when the first 'a' outside quotes after it,
// before any further 'h', starts am/pm, a/p or ampm.
bool Formatter::twelveHourFollows(std::string_view format, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < format.size(); ++i) {
        const char c = format[i];
        if ((c == 'a' || c == 'A') && !quoted) {
            return startsWithNoCase(format, i, "AM/PM") || startsWithNoCase(format, i, "A/P") ||
                   startsWithNoCase(format, i, "AMPM");
        }
        // A later hour token claims any am/pm that follows it, so this hour stays on the 24-hour
        // clock.
        if (c == 'h' || c == 'H') return false;
        if (c == '\'' || c == '"') quoted = !quoted;
    }
    return false;
}

// The am/pm family and the day names spelled with a; a lone 'a' is copied.
std::size_t Formatter::halfDay(std::string_view format, std::size_t at, bool& use12Hour) {
    const bool pm = m_hour >= 12;
    if (startsWithNoCase(format, at, "AM/PM")) {
        // Copies the two letters from the format itself, keeping their case: with "am/pm" a PM
        // time takes "pm" from at + 3.
        m_out.append(format.substr(pm ? at + 3 : at, 2));
        use12Hour = true;
        return at + 5;
    }
    if (startsWithNoCase(format, at, "A/P")) {
        // With "a/p" a PM time copies the character at at + 2, the 'p'.
        m_out += format[pm ? at + 2 : at];
        use12Hour = true;
        return at + 3;
    }
    if (startsWithNoCase(format, at, "AMPM")) {
        m_out += pm ? m_fs.TimePMString : m_fs.TimeAMString;
        use12Hour = true;
        return at + 4;
    }
    // AAAA is tried before AAA so the long name wins; with five a's the fifth is handled on the
    // next pass.
    if (startsWithNoCase(format, at, "AAAA")) {
        dayName(true);
        return at + 4;
    }
    if (startsWithNoCase(format, at, "AAA")) {
        dayName(false);
        return at + 3;
    }
    // A lone 'a' is copied one character at a time.
    m_out += format[at];
    return at + 1;
}

void Formatter::append(std::string_view format, int depth) {
    // Depth 0 is the caller's pattern and depth 1 a settings format it names; any format those
    // name is skipped.
    if (depth >= kMaxDepth) return;
    // Non-letters such as ':' don't reset lastToken, which lets "hh:mm" read mm as minutes.
    char lastToken = ' ';
    bool use12Hour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char starter = format[i];
        // A non-ASCII character is copied whole and, as a double-byte
        // character did, ends an "h ... m" minutes run.
        if (static_cast<unsigned char>(starter) >= 0x80) {
            std::size_t end = i + 1;
            // Continuation bytes have the 10xxxxxx form, so the whole UTF-8 sequence is copied
            // untouched.
            while (end < format.size() && (static_cast<unsigned char>(format[end]) & 0xC0) == 0x80)
                ++end;
            m_out.append(format.substr(i, end - i));
            i = end;
            lastToken = ' ';
            continue;
        }
        const std::size_t start = i++;
        char token = asciiUpper(starter);
        if (token >= 'A' && token <= 'Z') {
            // In "h:m" the M after H becomes N, minutes; in "yyyy-mm" lastToken is Y, so mm stays
            // the month.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        std::size_t next = i;
        while (next < format.size() && format[next] == starter) ++next;
        // The run counts only identical bytes, exact case included, so "Mm" is two runs of one.
        const int count = static_cast<int>(next - start);
        // letter returns where to resume, which may lie inside the run for tokens handled one
        // character at a time.
        i = letter(format, start, next, token, count, use12Hour, depth);
    }
}

std::size_t Formatter::letter(std::string_view format, std::size_t start, std::size_t next,
                              char token, int count, bool& use12Hour, int depth) {
    switch (token) {
        case 'Y':
            // One or two y's give the two-digit year and three or more the four-digit year: 2024
            // gives "24" or "2024".
            count <= 2 ? number(m_year % 100, 2) : number(m_year, 4);
            return next;
        case 'E':
            if (count >= 3) {
                number(m_year, 4);
            } else {
                // A single e gives the year mod 100 unpadded, so 2005 gives "5".
                number(m_year % 100, count == 1 ? 1 : 2);
            }
            return next;
        case 'G':
            m_out += kEraName;
            return next;
        case 'M':
            if (count <= 2) {
                number(m_month, count);
            } else {
                // mmm gives the short month name, and four or more m's the long one.
                monthName(count > 3);
            }
            return next;
        case 'D':
            if (count <= 2) {
                number(m_day, count);
            } else if (count <= 4) {
                dayName(count == 4);
            } else {
                // Five d's expand the short date format and six or more the long date format, one
                // level deeper.
                append(count == 5 ? m_fs.ShortDateFormat : m_fs.LongDateFormat, depth + 1);
            }
            return next;
        case 'H': {
            // use12Hour lives for the whole append call, so once an am/pm is seen every later hour
            // in the same format uses the 12-hour clock.
            if (twelveHourFollows(format, next)) use12Hour = true;
            int hour = m_hour;
            // Hour 0 becomes 12 and hours 13 to 23 drop by 12; 12 itself stays 12.
            if (use12Hour) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
            number(hour, count > 2 ? 2 : count);
            return next;
        }
        case 'N':
            number(m_minute, count > 2 ? 2 : count);
            return next;
        case 'S':
            number(m_second, count > 2 ? 2 : count);
            return next;
        case 'Z':
            // Milliseconds are capped at three digits: z gives 5 and zzz gives 005.
            number(m_msec, count > 3 ? 3 : count);
            return next;
        case 'T':
            append(count == 1 ? m_fs.ShortTimeFormat : m_fs.LongTimeFormat, depth + 1);
            return next;
        case 'C':
            append(m_fs.ShortDateFormat, depth + 1);
            // Milliseconds alone don't add the time part.
            if (m_hour != 0 || m_minute != 0 || m_second != 0) {
                m_out += ' ';
                append(m_fs.LongTimeFormat, depth + 1);
            }
            return next;
        case 'A':
            // Starts at the run's first character, since halfDay measures its own match rather
            // than using the run length.
            return halfDay(format, start, use12Hour);
        case '/':
            m_out += m_fs.DateSeparator;
            // Returns start + 1, so "//" emits the separator twice.
            return start + 1;
        case ':':
            m_out += m_fs.TimeSeparator;
            return start + 1;
        case '\'':
        case '"': {
            // Only the same quote character closes, so in 'a"b' the double quote is literal text.
            const std::size_t close = format.find(format[start], start + 1);
            if (close == std::string_view::npos) {
                // An unterminated quote copies the rest of the format and ends it.
                m_out.append(format.substr(start + 1));
                return format.size();
            }
            m_out.append(format.substr(start + 1, close - start - 1));
            return close + 1;
        }
        default:
            // Any other character, such as '-' or '.', is copied once per pass.
            m_out += format[start];
            return start + 1;
    }
}

}  // namespace

std::string formatDateTime(std::string_view pattern, double serial, const FormatSettings& fs) {
    return Formatter(serial, fs).run(pattern);
}

// Minutes are spelled nn and '-' and '.' are copied literally, so of the locale settings only the
// time separator affects the result.
std::string dateTimeToText(double serial) {
    return formatDateTime("yyyy-mm-dd hh:nn:ss.zzz", serial, localeFormatSettings());
}

}  // namespace rtl
