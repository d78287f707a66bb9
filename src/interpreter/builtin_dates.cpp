// The built-in date functions: getdate, isdate, dateadd, datepart, datediff and convert.
#include "interpreter/builtin_dates.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/date_procs.h"
#include "foundation/text_procs.h"
#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "platform/rtl/date_format.h"
#include "platform/rtl/date_reader.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/ascii_case.h"

namespace {

constexpr const char* kBadDateaddUnit = "dateadd传入的格式无效:";
constexpr const char* kBadDatepartArgument = "datepart传入的格式无效:";
constexpr const char* kBadDatediffDate = "datediff函数传入的日期有误!";
constexpr const char* kBadDatediffUnit = "datediff函数不支持该标识:";
constexpr const char* kBadConvertStyle = "传入的格式无效:";

constexpr long long kMsPerDay = 86'400'000;

enum class DateUnit {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Unknown,
};

struct UnitWord {
    std::string_view word;
    DateUnit unit;
};

// Each function has its own words: dateadd and datediff know no day of the year, datediff no
// quarter, and only datepart knows "y" and the weekday. One line per unit.
// clang-format off
constexpr UnitWord kDateaddUnits[] = {
    {"yy", DateUnit::Year}, {"yyyy", DateUnit::Year}, {"year", DateUnit::Year},
    {"q", DateUnit::Quarter}, {"qq", DateUnit::Quarter}, {"quarter", DateUnit::Quarter},
    {"m", DateUnit::Month}, {"mm", DateUnit::Month}, {"month", DateUnit::Month},
    {"d", DateUnit::Day}, {"dd", DateUnit::Day}, {"day", DateUnit::Day},
    {"wk", DateUnit::Week}, {"ww", DateUnit::Week}, {"week", DateUnit::Week},
    {"hh", DateUnit::Hour}, {"hour", DateUnit::Hour},
    {"n", DateUnit::Minute}, {"mi", DateUnit::Minute}, {"minute", DateUnit::Minute},
    {"s", DateUnit::Second}, {"ss", DateUnit::Second}, {"second", DateUnit::Second},
    {"ms", DateUnit::Millisecond}, {"millisecond", DateUnit::Millisecond},
};

constexpr UnitWord kDatepartUnits[] = {
    {"yy", DateUnit::Year}, {"yyyy", DateUnit::Year}, {"year", DateUnit::Year},
    {"qq", DateUnit::Quarter}, {"q", DateUnit::Quarter}, {"quarter", DateUnit::Quarter},
    {"mm", DateUnit::Month}, {"m", DateUnit::Month}, {"month", DateUnit::Month},
    {"dy", DateUnit::DayOfYear}, {"y", DateUnit::DayOfYear}, {"dayofyear", DateUnit::DayOfYear},
    {"dd", DateUnit::Day}, {"d", DateUnit::Day}, {"day", DateUnit::Day},
    {"wk", DateUnit::Week}, {"ww", DateUnit::Week}, {"week", DateUnit::Week},
    {"dw", DateUnit::Weekday}, {"weekday", DateUnit::Weekday},
    {"hh", DateUnit::Hour}, {"hour", DateUnit::Hour},
    {"mi", DateUnit::Minute}, {"n", DateUnit::Minute}, {"minute", DateUnit::Minute},
    {"ss", DateUnit::Second}, {"s", DateUnit::Second}, {"second", DateUnit::Second},
    {"ms", DateUnit::Millisecond}, {"millisecond", DateUnit::Millisecond},
};

constexpr UnitWord kDatediffUnits[] = {
    {"year", DateUnit::Year}, {"yy", DateUnit::Year}, {"yyyy", DateUnit::Year},
    {"month", DateUnit::Month}, {"mm", DateUnit::Month}, {"m", DateUnit::Month},
    {"day", DateUnit::Day}, {"dd", DateUnit::Day}, {"d", DateUnit::Day},
    {"week", DateUnit::Week}, {"wk", DateUnit::Week}, {"ww", DateUnit::Week},
    {"hour", DateUnit::Hour}, {"hh", DateUnit::Hour},
    {"minute", DateUnit::Minute}, {"mi", DateUnit::Minute}, {"n", DateUnit::Minute},
    {"second", DateUnit::Second}, {"ss", DateUnit::Second}, {"s", DateUnit::Second},
    {"millisecond", DateUnit::Millisecond}, {"ms", DateUnit::Millisecond},
};
// clang-format on

DateUnit unitOf(std::span<const UnitWord> table, std::string_view word) {
    for (const UnitWord& entry : table)
        if (entry.word == word) return entry.unit;
    return DateUnit::Unknown;
}

// Milliseconds in one unit of a fixed length; datediff counts a year as 365.25 days and a
// month as 30.4375 days, both whole numbers of milliseconds.
long long unitMilliseconds(DateUnit unit) {
    switch (unit) {
        case DateUnit::Year:
            return 31'557'600'000;
        case DateUnit::Month:
            return 2'629'800'000;
        case DateUnit::Week:
            return 7 * kMsPerDay;
        case DateUnit::Day:
            return kMsPerDay;
        case DateUnit::Hour:
            return 3'600'000;
        case DateUnit::Minute:
            return 60'000;
        case DateUnit::Second:
            return 1'000;
        case DateUnit::Millisecond:
            return 1;
        default:
            return 0;
    }
}

// The style codes of convert and the pattern each hands to the date-time formatter. The
// patterns are kept as they were written: the formatter reads "mi" as minutes followed by
// the letter i, "mmm" as the month's short name and "mon" as month, o, minute. The Z of 127
// is quoted, as a plain letter z would be read as milliseconds.
struct ConvertStyleEntry {
    std::string_view style;
    std::string_view pattern;
};

constexpr ConvertStyleEntry ConvertStyle[] = {
    {"101", "mm/dd/yyyy"},
    {"102", "yy.mm.dd"},
    {"103", "dd/mm/yyyy"},
    {"104", "dd.mm.yy"},
    {"105", "dd-mm-yy"},
    {"108", "hh:mi:ss"},
    {"110", "mm-dd-yy"},
    {"111", "yy/mm/dd"},
    {"112", "yyyymmdd"},
    {"114", "hh:mi:ss:mmm"},
    {"120", "yyyy-mm-dd hh:mi:ss"},
    {"20", "yyyy-mm-dd hh:mi:ss"},
    {"121", "yyyy-mm-dd hh:mi:ss"},
    {"21", "yyyy-mm-dd hh:mi:ss"},
    {"126", "yyyy-mm-ddThh:mi:ss.mmm"},
    {"127", "yyyy-mm-ddThh:mi:ss.mmm\"Z\""},
    {"130", "dd mon yyyy hh:mi:ss:mmmAM"},
    {"131", "dd/mm/yy hh:mi:ss:mmmAM"},
};

DateClock& dateClock() {
    static DateClock clock;
    return clock;
}

int currentYear() {
    int year, month, day;
    rtl::decodeDate(CurrentDateSerial(), year, month, day);
    return year != 0 ? year : rtl::currentYear();
}

// Arguments arrive counted by the caller, so the one asked for exists.
const Tvar_rec* argumentAt(const Tvar_rec* arguments, int index) {
    while (index-- > 0) arguments = arguments->next;
    return arguments;
}

void setInteger(Tdata_rec* result, long double value) {
    result->type_code = TypeCode::Integer;
    result->number_value = CheckedInteger(value);
}

void setDate(Tdata_rec* result, double serial) {
    result->type_code = TypeCode::Datetime;
    result->date_value = CheckedDate(serial);
}

// --- one straight time line ---
// A serial before 1899-12-30 keeps its time of day as a fraction subtracted from its negative
// day (-1.25 is 1899-12-29 06:00), so adding to or subtracting serials goes wrong there.
// Arithmetic is done on whole milliseconds since 1899-12-30 00:00 instead.

struct Moment {
    long long day;  // serial day number
    long long ms;   // millisecond of the day, 0 to one day less 1
};

// Rounds to the millisecond as the platform's decoding does.
Moment momentOf(double serial) {
    const double whole = std::trunc(serial);
    Moment moment{static_cast<long long>(whole),
                  std::llround(std::fabs(serial - whole) * kMsPerDay)};
    if (moment.ms >= kMsPerDay) {
        moment.ms -= kMsPerDay;
        ++moment.day;
    }
    return moment;
}

long long millisecondsOf(double serial) {
    const Moment moment = momentOf(serial);
    return moment.day * kMsPerDay + moment.ms;
}

long long checkedDay(long double day) { return static_cast<long long>(CheckedDate(day)); }

double serialOf(const Moment& moment) {
    const double time = static_cast<double>(moment.ms) / kMsPerDay;
    return moment.day < 0 ? static_cast<double>(moment.day) - time
                          : static_cast<double>(moment.day) + time;
}

double addMilliseconds(double serial, long double amount) {
    const long double target = static_cast<long double>(millisecondsOf(serial)) + amount;
    const long double day = std::floor(target / kMsPerDay);
    const long long checked = checkedDay(day);
    const long long ms = static_cast<long long>(target - day * kMsPerDay);
    return serialOf({checked, ms});
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The same day of the month, or the target month's last day when it is shorter; the time of
// day is kept.
double addMonths(double serial, long double months) {
    const Moment moment = momentOf(serial);
    int year, month, day;
    rtl::decodeDate(static_cast<double>(moment.day), year, month, day);
    const long double target = year * 12.0L + (month - 1) + months;
    if (!(target >= 12 && target < 10000 * 12.0L)) throw InterpreterError(kDateOutOfRange);
    const long long whole = static_cast<long long>(target);
    const int newYear = static_cast<int>(whole / 12);
    const int newMonth = static_cast<int>(whole % 12) + 1;
    const int newDay = std::min(day, daysInMonth(newYear, newMonth));
    return serialOf(
        {static_cast<long long>(rtl::encodeDate(newYear, newMonth, newDay)), moment.ms});
}

double addUnits(double serial, DateUnit unit, long double amount) {
    switch (unit) {
        case DateUnit::Year:
            return addMonths(serial, amount * 12);
        case DateUnit::Quarter:
            return addMonths(serial, amount * 3);
        case DateUnit::Month:
            return addMonths(serial, amount);
        default:
            return addMilliseconds(serial, amount * unitMilliseconds(unit));
    }
}

// --- parts of a date ---

struct DateParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    long long serialDay = 0;
    bool valid = false;  // within years 1 to 9999
};

DateParts partsOf(double serial) {
    DateParts parts;
    rtl::decodeDate(serial, parts.year, parts.month, parts.day);
    rtl::decodeTime(serial, parts.hour, parts.minute, parts.second, parts.msec);
    double day = 0;
    parts.valid = rtl::tryEncodeDate(parts.year, parts.month, parts.day, day);
    parts.serialDay = static_cast<long long>(day);
    return parts;
}

long long floorMod(long long value, long long divisor) {
    const long long rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// 1 for Monday to 7 for Sunday; serial day 0 was a Saturday.
int isoWeekday(long long serialDay) { return static_cast<int>(floorMod(serialDay + 5, 7)) + 1; }

long long firstDayOfYear(int year) { return static_cast<long long>(rtl::encodeDate(year, 1, 1)); }

// Weeks begin on Monday; week 1 holds the year's first Thursday, so the week's Thursday
// decides the year the week belongs to.
int isoWeek(long long serialDay) {
    const long long thursday = serialDay - isoWeekday(serialDay) + 4;
    int year, month, day;
    rtl::decodeDate(static_cast<double>(thursday), year, month, day);
    return static_cast<int>((thursday - firstDayOfYear(year)) / 7 + 1);
}

int partValue(const DateParts& parts, DateUnit unit) {
    switch (unit) {
        case DateUnit::Year:
            return parts.year;
        case DateUnit::Quarter:
            return parts.valid ? (parts.month - 1) / 3 + 1 : 0;
        case DateUnit::Month:
            return parts.month;
        case DateUnit::DayOfYear:
            return parts.valid ? static_cast<int>(parts.serialDay - firstDayOfYear(parts.year) + 1)
                               : 0;
        case DateUnit::Day:
            return parts.day;
        case DateUnit::Week:
            return parts.valid ? isoWeek(parts.serialDay) : 0;
        case DateUnit::Weekday:
            return parts.valid ? isoWeekday(parts.serialDay) : 0;
        case DateUnit::Hour:
            return parts.hour;
        case DateUnit::Minute:
            return parts.minute;
        case DateUnit::Second:
            return parts.second;
        case DateUnit::Millisecond:
            return parts.msec;
        case DateUnit::Unknown:
            break;
    }
    return 0;
}

double datepartDate(const Tvar_rec* value) {
    switch (value->type_code) {
        case TypeCode::Datetime:
            return value->date_value;
        case TypeCode::Char:
        case TypeCode::Varchar:
            return ParseDateLoose(value->text, currentYear());
        default:
            throw InterpreterError(kBadDatepartArgument + ValueToText(value));
    }
}

// An empty or null text counts as 1899-12-30; any other text must read as a date.
long long datediffMilliseconds(const Tvar_rec* value) {
    const std::string text = ValueToText(value);
    const double serial = ParseDateLoose(text, currentYear());
    if (serial == 0 && !text.empty()) throw InterpreterError(kBadDatediffDate);
    return millisecondsOf(serial);
}

std::string_view convertPattern(const std::string& style) {
    for (const ConvertStyleEntry& entry : ConvertStyle)
        if (entry.style == style) return entry.pattern;
    throw InterpreterError(kBadConvertStyle);
}

}  // namespace

void SetDateClock(DateClock clock) { dateClock() = std::move(clock); }

double CurrentDateSerial() {
    const DateClock& clock = dateClock();
    return clock ? clock() : rtl::now();
}

void BuiltinGetdate(Tvar_rec*, Tdata_rec* result) { setDate(result, CurrentDateSerial()); }

// The locale's own reading first, with the clock's year for two-digit years; then the loose
// reading of year-first texts.
void BuiltinIsdate(Tvar_rec* arguments, Tdata_rec* result) {
    const std::string text = ValueToText(arguments);
    double serial;
    const bool read =
        rtl::tryStrToDateTime(text, rtl::localeFormatSettings(), serial, currentYear()) ||
        ParseDateLoose(text, currentYear()) != 0;
    setInteger(result, read ? 1 : 0);
}

// A fraction of the amount is dropped before anything is added; an unreadable date counts
// as 1899-12-30.
void BuiltinDateadd(Tvar_rec* arguments, Tdata_rec* result) {
    const std::string unitText = ValueToText(argumentAt(arguments, 0));
    const long double amount = std::floor(rtl::textToFloat(ValueToText(argumentAt(arguments, 1))));
    const double date = ParseDateLoose(ValueToText(argumentAt(arguments, 2)), currentYear());
    const DateUnit unit = unitOf(kDateaddUnits, unitText);
    if (unit == DateUnit::Unknown) throw InterpreterError(kBadDateaddUnit + unitText);
    setDate(result, addUnits(date, unit, amount));
}

void BuiltinDatepart(Tvar_rec* arguments, Tdata_rec* result) {
    const Tvar_rec* unitArgument = argumentAt(arguments, 0);
    const double date = datepartDate(argumentAt(arguments, 1));
    const DateUnit unit = unitOf(kDatepartUnits, rtl::lowerAscii(unitArgument->text));
    if (unit == DateUnit::Unknown)
        throw InterpreterError(kBadDatepartArgument + unitArgument->text);
    setInteger(result, partValue(partsOf(date), unit));
}

// Any part of a unit counts as a whole one. Counted on whole milliseconds, so a span of
// exactly one minute is one minute and not two by float noise.
void BuiltinDatediff(Tvar_rec* arguments, Tdata_rec* result) {
    const std::string unitText = rtl::lowerAscii(ValueToText(argumentAt(arguments, 0)));
    const long long start = datediffMilliseconds(argumentAt(arguments, 1));
    const long long end = datediffMilliseconds(argumentAt(arguments, 2));
    const DateUnit unit = unitOf(kDatediffUnits, unitText);
    if (unit == DateUnit::Unknown) throw InterpreterError(kBadDatediffUnit + unitText);
    const long long span = end > start ? end - start : start - end;
    const long long unitMs = unitMilliseconds(unit);
    const long long units = (span + unitMs - 1) / unitMs;
    setInteger(result, start > end ? -units : units);
}

// The type word gives only a length; an empty value gives the empty text, not null.
void BuiltinConvert(Tvar_rec* arguments, Tdata_rec* result) {
    const int length = argumentAt(arguments, 0)->length;
    const std::string text = ValueToText(argumentAt(arguments, 1));
    if (text.empty()) {
        AssignText(result, "");
        return;
    }
    const double date = ParseDateLoose(text, currentYear());
    const std::string_view pattern = convertPattern(ValueToText(argumentAt(arguments, 2)));
    std::string formatted = rtl::formatDateTime(pattern, date, rtl::localeFormatSettings());
    if (length > 0) formatted = TakeLeft(formatted, length);
    AssignText(result, formatted);
}
