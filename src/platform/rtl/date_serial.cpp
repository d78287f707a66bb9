// Date serials: days since 1899-12-30 as the integer part, the time of day as the fraction.
#include "platform/rtl/date_serial.h"

#include <cmath>
#include <ctime>

namespace rtl {

namespace {

constexpr long long kMsPerDay = 86'400'000;
// Firebird keeps times to 1/10,000 s, so 9999-12-31 23:59:59.9999 is the calendar's last instant.
constexpr long long kUnitsPerDay = 864'000'000;
// Serial day numbers of 0001-01-01 and 9999-12-31.
constexpr long long kFirstDay = -693'593;
constexpr long long kLastDay = 2'958'465;
// Days from 0000-03-01 (the civil algorithm's epoch) to 1899-12-30.
constexpr long long kEpochShift = 693'899;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Counts from a year starting in March, so the leap day is the year's last day.
long long serialDay(int y, int m, int d) {
    const long long yy = m <= 2 ? y - 1 : y;
    const long long era = yy / 400;  // yy >= 0 for years 1..9999
    const long long yoe = yy - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - kEpochShift;
}

void civilFromSerialDay(long long day, int& y, int& m, int& d) {
    const long long z = day + kEpochShift;
    const long long era = z / 146'097;
    const long long doe = z - era * 146'097;
    const long long yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Splits a serial into its calendar day and the millisecond of that day,
// rounding to whole milliseconds; false outside years 1 to 9999.
bool splitSerial(double serial, long long& day, long long& ms) {
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7) return false;
    const double whole = std::trunc(serial);
    day = static_cast<long long>(whole);
    ms = std::llround(std::fabs(serial - whole) * kMsPerDay);
    // A time that rounds up to 24:00 is midnight of the next calendar day,
    // whichever the sign of the day number.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    return day >= kFirstDay && day <= kLastDay;
}

}  // namespace

bool tryEncodeDate(int year, int month, int day, double& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month)) {
        return false;
    }
    out = static_cast<double>(serialDay(year, month, day));
    return true;
}

double encodeDate(int year, int month, int day) {
    double out;
    if (!tryEncodeDate(year, month, day, out))
        throw ConvertError("Invalid argument to date encode");
    return out;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, double& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999) {
        return false;
    }
    const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    out = static_cast<double>(ms) / kMsPerDay;
    return true;
}

double encodeTime(int hour, int minute, int second, int msec) {
    double out;
    if (!tryEncodeTime(hour, minute, second, msec, out)) {
        throw ConvertError("Invalid argument to time encode");
    }
    return out;
}

void decodeDate(double serial, int& year, int& month, int& day) {
    long long serialDayNumber;
    long long ms;
    if (!splitSerial(serial, serialDayNumber, ms)) {
        year = month = day = 0;
        return;
    }
    civilFromSerialDay(serialDayNumber, year, month, day);
}

void decodeTime(double serial, int& hour, int& minute, int& second, int& msec) {
    long long serialDayNumber;
    long long ms;
    if (!splitSerial(serial, serialDayNumber, ms)) {
        hour = minute = second = msec = 0;
        return;
    }
    hour = static_cast<int>(ms / 3'600'000);
    minute = static_cast<int>(ms / 60'000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

bool serialInRange(double serial) {
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7) return false;
    const double whole = std::trunc(serial);
    long long day = static_cast<long long>(whole);
    if (std::llround(std::fabs(serial - whole) * kUnitsPerDay) >= kUnitsPerDay) ++day;
    return day >= kFirstDay && day <= kLastDay;
}

double combineDateTime(double date, double time) {
    const double day = std::trunc(date);
    const double fraction = std::fabs(time - std::trunc(time));
    return day < 0 ? day - fraction : day + fraction;
}

double now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const double date = encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second shows as second 60; fold it into 59.
    const double time =
        encodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                   static_cast<int>(ts.tv_nsec / 1'000'000));
    return combineDateTime(date, time);
}

int currentYear() {
    const std::time_t t = std::time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    return local.tm_year + 1900;
}

}  // namespace rtl
