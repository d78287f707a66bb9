// Values of fields and parameters, their display text and the date conversions they need.
#include "platform/fb/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/float_text.h"

namespace fb {

namespace {

// Firebird counts days from 1858-11-17, serials from 1899-12-30.
constexpr int kSerialToFirebirdDays = 15018;
constexpr double kTimeUnitsPerDay = 864000000.0;  // Firebird times are in 1/10000 s

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr long kSerialToUnixDays = 25569;  // 1899-12-30 to 1970-01-01

// A day past either end of years 1 to 9999 (-693593 to 2958465), which the server refuses.
constexpr double kBeyondCalendar = 3'000'000;

// Whole days and time units of a serial; the fraction of a negative serial is its time too.
// A serial beyond every calendar, or not finite, is a day just past the calendar's ends rather
// than whatever its cast to an integer wraps to: 2^32 + 45292 is no 2024-01-01.
void splitSerial(double serial, long& days, long long& units) {
    if (!(std::fabs(serial) < kBeyondCalendar)) {
        days = static_cast<long>(serial < 0 ? -kBeyondCalendar : kBeyondCalendar);
        units = 0;
        return;
    }
    double whole = std::trunc(serial);
    double fraction = std::fabs(serial - whole);
    units = std::llround(fraction * kTimeUnitsPerDay);
    days = static_cast<long>(whole);
    if (units >= static_cast<long long>(kTimeUnitsPerDay)) {
        units -= static_cast<long long>(kTimeUnitsPerDay);
        days += serial < 0 ? -1 : 1;
    }
}

std::string dateText(long days) {
    int y, m, d;
    civilFromDays(days - kSerialToUnixDays, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    return buffer;
}

constexpr long long kUnitsPerSecond = 10000;

// The time of day to the millisecond for display, or to the 1/10000 s the database keeps.
// Display cuts the last digit rather than rounding it: rounding could carry 23:59:59.9999 into
// a "24:00:00" that no day has, and a shown second or day is always the one stored.
std::string timeText(long long units, bool exact) {
    const long long seconds = units / kUnitsPerSecond;
    char buffer[32];
    int length =
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    const long long fraction = exact ? units % kUnitsPerSecond : units % kUnitsPerSecond / 10;
    if (fraction) {
        length += std::snprintf(buffer + length, sizeof buffer - length, exact ? ".%04d" : ".%03d",
                                static_cast<int>(fraction));
        // The exact text drops trailing zeros, so a time in whole milliseconds reads as shown.
        if (exact)
            while (buffer[length - 1] == '0') --length;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The text "%.15g" gives in the "C" locale; printf would follow the user's locale, whose
// decimal comma would reach SQL parameters, blobs and filters. Near the largest double the 15
// digits round up past it and would read back as infinity: a value whose 15 digits do not read
// back as a finite double shows all the digits it needs.
std::string floatText(double v) {
    char buffer[40];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15).ptr;
    double back = 0;
    if (std::isfinite(v) && std::from_chars(buffer, end, back).ec != std::errc())
        return rtl::shortestDoubleText(v);
    return std::string(buffer, end);
}

}  // namespace

Value Value::integer(std::int64_t digits, int scale) {
    Value v;
    v.m_kind = Kind::Integer;
    v.m_integer = digits;
    v.m_scale = static_cast<std::int8_t>(scale);
    return v;
}

Value Value::real(double r) {
    Value v;
    v.m_kind = Kind::Float;
    v.m_real = r;
    return v;
}

Value Value::text(std::string t) {
    Value v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(t);
    return v;
}

Value Value::date(double serial) { return dated(Kind::Date, serial); }
Value Value::time(double serial) { return dated(Kind::Time, serial); }
Value Value::dateTime(double serial) { return dated(Kind::DateTime, serial); }

Value Value::dated(Kind kind, double serial) {
    Value v;
    v.m_kind = kind;
    v.m_real = serial;
    return v;
}

Value Value::boolean(bool b) {
    Value v;
    v.m_kind = Kind::Boolean;
    v.m_integer = b ? 1 : 0;
    return v;
}

std::string Value::toText() const { return textOf(false); }

std::string Value::exactText() const { return textOf(true); }

std::string Value::textOf(bool exact) const {
    switch (m_kind) {
        case Kind::Null:
            return {};
        case Kind::Integer:
            return scaledToText(m_integer, m_scale);
        case Kind::Float:
            return exact ? rtl::shortestDoubleText(m_real) : floatText(m_real);
        case Kind::Text:
            return m_text;
        case Kind::Boolean:
            return m_integer ? "True" : "False";
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
            break;
    }
    long days;
    long long units;
    splitSerial(m_real, days, units);
    if (m_kind == Kind::Date) return dateText(days);
    if (m_kind == Kind::Time) return timeText(units, exact);
    return dateText(days) + " " + timeText(units, exact);
}

std::string scaledToText(std::int64_t digits, int scale) {
    bool negative = digits < 0;
    // Work on the unsigned magnitude so the smallest int64 converts too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(digits)
                                       : static_cast<std::uint64_t>(digits);
    std::string text = std::to_string(magnitude);
    if (scale < 0) {
        std::size_t places = static_cast<std::size_t>(-scale);
        if (text.size() <= places) text.insert(0, places - text.size() + 1, '0');
        text.insert(text.size() - places, 1, '.');
    } else if (scale > 0 && magnitude != 0) {
        text.append(static_cast<std::size_t>(scale), '0');
    }
    return negative ? "-" + text : text;
}

double serialFromFirebird(int firebirdDate, unsigned firebirdTime) {
    double days = firebirdDate - kSerialToFirebirdDays;
    double fraction = firebirdTime / kTimeUnitsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

void serialToFirebird(double serial, int& firebirdDate, unsigned& firebirdTime) {
    long days;
    long long units;
    splitSerial(serial, days, units);
    firebirdDate = static_cast<int>(days + kSerialToFirebirdDays);
    firebirdTime = static_cast<unsigned>(units);
}

}  // namespace fb
