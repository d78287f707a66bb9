// Reading date and time texts the way the classic desktop run-time library reads them.
#include "platform/rtl/date_reader.h"
#include "platform/rtl/ascii_case.h"

#include <algorithm>

namespace rtl {

namespace {

enum class DateOrder { MDY, DMY, YMD };

DateOrder dateOrder(std::string_view format) {
    for (char c : format) {
        switch (c) {
            case 'y':
            case 'Y':
                return DateOrder::YMD;
            case 'm':
            case 'M':
                return DateOrder::MDY;
            case 'd':
            case 'D':
                return DateOrder::DMY;
            default:
                break;
        }
    }
    return DateOrder::MDY;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    void blanks() {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    // Digits stop once the value reaches 1000, as the classic reader does:
    // a fifth digit of a year is left over and fails the text.
    bool number(int& value, int& digits) {
        blanks();
        const std::size_t start = m_pos;
        value = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9' &&
               value < 1000) {
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
        }
        digits = static_cast<int>(m_pos - start);
        return digits > 0;
    }

    bool number(int& value) {
        int digits;
        return number(value, digits);
    }

    bool character(char c) {
        blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // ASCII letters match in either case.
    bool symbol(std::string_view s) {
        blanks();
        if (s.empty() || m_text.size() - m_pos < s.size()) return false;
        const std::string_view here = m_text.substr(m_pos, s.size());
        if (!sameAsciiNoCase(s, here)) return false;
        m_pos += s.size();
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

int windowYear(int year, int thisYear) {
    const int base = thisYear - 50;
    year += base / 100 * 100;
    if (year < base) year += 100;
    return year;
}

bool scanDate(Scanner& sc, const FormatSettings& fs, int thisYear, double& date) {
    int n1, n2, l1, l2;
    if (!(sc.number(n1, l1) && sc.character(fs.DateSeparator) && sc.number(n2, l2))) return false;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int y, m, d;
    if (sc.character(fs.DateSeparator)) {
        int n3, l3;
        if (!sc.number(n3, l3)) return false;
        // In year-first order the first number is the year; otherwise the last is.
        const bool yearFirst = order == DateOrder::YMD;
        y = yearFirst ? n1 : n3;
        const int yearDigits = yearFirst ? l1 : l3;
        m = order == DateOrder::MDY ? n1 : n2;
        d = order == DateOrder::YMD ? n3 : order == DateOrder::DMY ? n1 : n2;
        if (yearDigits <= 2) y = windowYear(y, thisYear);
        // A closing separator ("2020/5/7/") is accepted.
        sc.character(fs.DateSeparator);
    } else {
        y = thisYear;
        m = order == DateOrder::DMY ? n2 : n1;
        d = order == DateOrder::DMY ? n1 : n2;
    }
    sc.blanks();
    return tryEncodeDate(y, m, d, date);
}

// 0 for AM, 12 for PM, -1 for neither.
int scanHalfDay(Scanner& sc, const FormatSettings& fs) {
    if (sc.symbol(fs.TimeAMString) || sc.symbol("AM")) return 0;
    if (sc.symbol(fs.TimePMString) || sc.symbol("PM")) return 12;
    return -1;
}

bool scanTime(Scanner& sc, const FormatSettings& fs, double& time) {
    int baseHour = scanHalfDay(sc, fs);
    int hour, minute = 0, second = 0, msec = 0;
    if (!sc.number(hour)) return false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(minute)) return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(second)) return false;
            if (sc.character(fs.DecimalSeparator)) {
                int digits;
                if (!sc.number(msec, digits) || digits > 3) return false;
            }
        }
    }
    if (baseHour < 0) baseHour = scanHalfDay(sc, fs);
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12) return false;
        hour = hour % 12 + baseHour;
    }
    sc.blanks();
    return tryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

bool tryStrToTime(std::string_view text, const FormatSettings& fs, double& out) {
    Scanner sc(text);
    double time;
    if (!scanTime(sc, fs, time) || !sc.atEnd()) return false;
    out = time;
    return true;
}

bool tryStrToDate(std::string_view text, const FormatSettings& fs, double& out, int thisYear) {
    Scanner sc(text);
    double date;
    if (!scanDate(sc, fs, thisYear, date) || !sc.atEnd()) return false;
    out = date;
    return true;
}

bool tryStrToDateTime(std::string_view text, const FormatSettings& fs, double& out, int thisYear) {
    Scanner sc(text);
    double date;
    double time = 0;
    if (scanDate(sc, fs, thisYear, date) &&
        (sc.atEnd() || (scanTime(sc, fs, time) && sc.atEnd()))) {
        out = combineDateTime(date, time);
        return true;
    }
    return tryStrToTime(text, fs, out);
}

}  // namespace rtl
