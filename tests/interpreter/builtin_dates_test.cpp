// The built-in date functions, called directly and from running programs.
#include "interpreter/builtin_dates.h"

#include <gtest/gtest.h>

#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/builtins.h"
#include "platform/rtl/date_serial.h"
#include "run_harness.h"
#include "value_builders.h"

using namespace test_values;

namespace {

// Argument copies as the executor hands them over: variables linked in call order.
class ArgumentChain {
public:
    // Each value is copied into a new variable and hooked onto the previous one's next pointer, so
    // a builtin reaches every argument in call order by walking next from first(). The vector
    // holds unique_ptrs, so growing it moves only the pointers and the variables stay put, which
    // keeps those next links valid.
    ArgumentChain(std::initializer_list<Tdata_rec> values) {
        for (const Tdata_rec& value : values) {
            auto argument = std::make_unique<Tvar_rec>();
            // Copies only the Tdata_rec part of the value into the variable. The variable's other
            // members keep whatever make_unique gave them.
            static_cast<Tdata_rec&>(*argument) = value;
            // Set after the copy, so it overrides the kind the value arrived with. Every argument
            // gets the same kind value that preparedResult gives the result.
            argument->token_kind = 23;
            // Linking happens before push_back, while back() is still the previous argument. The
            // first argument links nothing, and the last one's next is never touched here.
            if (!m_arguments.empty()) m_arguments.back()->next = argument.get();
            m_arguments.push_back(std::move(argument));
        }
    }
    // With no values this returns nullptr, which is what getdate receives when it is called as
    // call(BuiltinGetdate, {}).
    Tvar_rec* first() { return m_arguments.empty() ? nullptr : m_arguments.front().get(); }

private:
    // Owns the arguments. In call() the chain is a local, so the variables live only until the
    // builtin body returns.
    std::vector<std::unique_ptr<Tvar_rec>> m_arguments;
};

// The result as the dispatcher prepares it: untyped, a variable, not null.
Tdata_rec preparedResult() {
    // Starts as a default Tdata_rec, then gets only a kind and a cleared null flag. Any field a
    // builtin leaves alone keeps its default.
    Tdata_rec result;
    result.token_kind = 23;
    // Cleared here, so a builtin that never sets the flag returns a value that is not null.
    result.null_flag = 0;
    return result;
}

// Builds the argument chain and the result, runs the body once and returns the result by value.
// Neither argument nor result outlives this function, so a body must not keep pointers to them.
Tdata_rec call(BuiltinBody body, std::initializer_list<Tdata_rec> values) {
    ArgumentChain arguments(values);
    Tdata_rec result = preparedResult();
    body(arguments.first(), &result);
    return result;
}

// The message a call fails with, or "" when it does not fail.
std::string failure(BuiltinBody body, std::initializer_list<Tdata_rec> values) {
    // Only std::exception and its subclasses are caught. Anything else a body throws escapes the
    // test.
    try {
        call(body, values);
    } catch (const std::exception& e) {
        // The message is compared as bytes, so the expected strings must match the thrown text
        // exactly, including any characters outside ASCII.
        return e.what();
    }
    // Reached only when the body returns normally.
    return "";
}

// A unit word as the parser hands it over: a char value holding the lower-case word.
Tdata_rec Word(const char* word) { return Txt(word); }

// The time of day is midnight unless given. Date and time are joined by rtl::combineDateTime and
// not by plain addition: for days before 1899-12-30 the cases below show 1899-12-29 06:00 as the
// serial -1.25, not -2 + 0.25.
double serialAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int msec = 0) {
    return rtl::combineDateTime(rtl::encodeDate(year, month, day),
                                rtl::encodeTime(hour, minute, second, msec));
}

// Each test in this fixture sees the clock fixed at 2024-06-15 09:30:00.125. That date sets the
// year used for two-digit and yearless dates, and the millisecond shows in getdate's printed form.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override {
        SetDateClock([] { return serialAt(2024, 6, 15, 9, 30, 0, 125); });
    }
    // Passing nullptr restores the system clock, as the DateClock test checks, so the fixed time
    // cannot leak into later tests.
    void TearDown() override { SetDateClock(nullptr); }
};

// --- getdate and isdate ---

TEST_F(FixedClock, GetdateReadsTheClockAndIgnoresItsArguments) {
    // The result is a datetime whose serial is exactly the fixed clock's, milliseconds included.
    EXPECT_EQ(describe(call(BuiltinGetdate, {})), "datetime:2024-06-15 09:30:00.125");
    // The extra integer and text arguments are neither checked nor rejected.
    EXPECT_EQ(describe(call(BuiltinGetdate, {Int(1), Txt("x")})),
              "datetime:2024-06-15 09:30:00.125");
}

// This plain TEST installs and clears a clock itself, because no fixture does it here.
TEST(DateClock, EmptyClockFallsBackToTheSystemClock) {
    // An installed clock's value is returned unchanged, even a serial as small as 1.5.
    SetDateClock([] { return 1.5; });
    EXPECT_EQ(CurrentDateSerial(), 1.5);
    SetDateClock(nullptr);
    // Once the clock is cleared, CurrentDateSerial must fall between two rtl::now() readings taken
    // around it. That proves it reads the system time without comparing exact values.
    const double before = rtl::now();
    const double current = CurrentDateSerial();
    EXPECT_GE(current, before);
    EXPECT_LE(current, rtl::now());
}

// One isdate input with the integer, 0 or 1, that isdate is expected to return.
struct IsdateCase {
    const char* name;
    Tdata_rec value;
    int expected;
};

TEST_F(FixedClock, IsdateAcceptsLocaleOrLooseDates) {
    // Only text and date values can be dates here. Null, empty text and impossible days such as
    // 2020-02-30 or month 13 give 0. Separators "-", "/" and "." and unpadded month and day digits
    // are all accepted.
    const IsdateCase cases[] = {
        {"no 30 February", Txt("2020-02-30"), 0},
        {"loose digits", Txt("2020-2-3"), 1},
        {"null", Null(), 0},
        {"empty text", Txt(""), 0},
        {"word", Txt("abc"), 0},
        {"month 13", Txt("2020-13-01"), 0},
        {"locale separator", Txt("2020/2/3"), 1},
        {"dots", Txt("2020.5.7"), 1},
        {"with time", Txt("2020-05-07 13:45:10.250"), 1},
        {"time alone", Txt("13:45"), 1},
        {"date value reads back", Dt(serialAt(2021, 7, 1, 8)), 1},
        {"before 1899", Txt("1800-01-01"), 1},
        // Without a year the locale reading takes the clock's year, 2024, a leap year.
        {"29 February of the clock's year", Txt("2/29"), 1},
    };
    for (const IsdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // isdate returns an integer, never a boolean, so the check goes through describe() as
        // "integer:0" or "integer:1".
        EXPECT_EQ(describe(call(BuiltinIsdate, {c.value})),
                  "integer:" + std::to_string(c.expected));
    }
}

// Year 30 is read as 2030 while the clock says 2024, but as 2130 once the clock says 2090. So the
// century a two-digit year falls in moves with the clock's year, not with a fixed pivot.
TEST(DateClock, TwoDigitYearsReadAgainstTheClocksYear) {
    // The same text names another century once the clock has moved on far enough.
    const struct {
        int clockYear;
        const char* expected;
    } cases[] = {{2024, "integer:2030"}, {2090, "integer:2130"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clockYear);
        // The clock year is captured by value, so each installed clock keeps its own year after
        // the loop moves on.
        SetDateClock([year = c.clockYear] { return serialAt(year, 6, 15); });
        EXPECT_EQ(describe(call(BuiltinDatepart, {Word("year"), Txt("30-01-01")})), c.expected);
    }
    // Not a fixture test, so the clock is cleared by hand. EXPECT failures do not stop the test,
    // so this line is always reached.
    SetDateClock(nullptr);
}

// --- dateadd ---

struct DateaddCase {
    const char* unit;
    Tdata_rec amount;
    Tdata_rec date;
    const char* expected;  // describe() of the result
};

// Month-based units keep the day where they can and otherwise clamp it to the last day of the
// target month: 2020-01-31 plus 1 month is 2020-02-29, and 2021-01-31 plus 1 month is 2021-02-28.
// The time of day is carried through unchanged.
TEST(Dateadd, EveryUnitWordAcrossMonthEndsAndLeapYears) {
    // Fractional amounts do not add fractional days in these cases. 1.9 days moves one day
    // forward, -1.5 days moves two days back, and both land at midnight. Text "366" is read as a
    // number, and the decimal built by Num("200", 2) counts as two weeks, from 2020-12-25 to
    // 2021-01-08.
    const DateaddCase cases[] = {
        {"yy", Int(1), Txt("2020-01-31 10:20:30.400"), "datetime:2021-01-31 10:20:30.400"},
        {"yyyy", Int(-1), Txt("2020-01-31"), "datetime:2019-01-31 00:00:00.000"},
        {"year", Int(1), Txt("2020-02-29 12:00"), "datetime:2021-02-28 12:00:00.000"},
        {"year", Int(4), Txt("2020-02-29"), "datetime:2024-02-29 00:00:00.000"},
        {"q", Int(1), Txt("2020-01-31"), "datetime:2020-04-30 00:00:00.000"},
        {"qq", Int(-1), Txt("2020-05-31"), "datetime:2020-02-29 00:00:00.000"},
        {"quarter", Int(4), Txt("2019-11-30"), "datetime:2020-11-30 00:00:00.000"},
        {"m", Int(1), Txt("2020-01-31"), "datetime:2020-02-29 00:00:00.000"},
        {"mm", Int(1), Txt("2021-01-31 23:59:59.999"), "datetime:2021-02-28 23:59:59.999"},
        {"month", Int(-1), Txt("2020-03-31"), "datetime:2020-02-29 00:00:00.000"},
        {"month", Int(13), Txt("2019-12-15"), "datetime:2021-01-15 00:00:00.000"},
        {"month", Int(-25), Txt("2020-01-31"), "datetime:2017-12-31 00:00:00.000"},
        {"d", Int(1), Txt("2024-02-28"), "datetime:2024-02-29 00:00:00.000"},
        {"dd", Int(1), Txt("2023-02-28 06:00"), "datetime:2023-03-01 06:00:00.000"},
        {"day", Flt(1.9L), Txt("2020-01-01"), "datetime:2020-01-02 00:00:00.000"},
        {"day", Flt(-1.5L), Txt("2020-01-01"), "datetime:2019-12-30 00:00:00.000"},
        {"day", Txt("366"), Txt("2020-01-01"), "datetime:2021-01-01 00:00:00.000"},
        {"wk", Int(1), Txt("2020-01-28"), "datetime:2020-02-04 00:00:00.000"},
        {"ww", Int(-1), Txt("2020-03-03"), "datetime:2020-02-25 00:00:00.000"},
        {"week", Num("200", 2), Txt("2020-12-25"), "datetime:2021-01-08 00:00:00.000"},
        {"hh", Int(-1), Txt("2020-01-01"), "datetime:2019-12-31 23:00:00.000"},
        {"hour", Int(25), Txt("2020-02-28 23:30"), "datetime:2020-03-01 00:30:00.000"},
        {"n", Int(1), Txt("2020-01-31 23:59"), "datetime:2020-02-01 00:00:00.000"},
        {"mi", Int(-90), Txt("2020-03-01 00:30"), "datetime:2020-02-29 23:00:00.000"},
        {"minute", Int(1440), Txt("2020-01-01 10:00"), "datetime:2020-01-02 10:00:00.000"},
        {"s", Int(1), Txt("2020-12-31 23:59:59"), "datetime:2021-01-01 00:00:00.000"},
        {"ss", Int(-61), Txt("2020-01-01"), "datetime:2019-12-31 23:58:59.000"},
        {"second", Int(86400), Txt("2020-02-28"), "datetime:2020-02-29 00:00:00.000"},
        {"ms", Int(1), Txt("2020-12-31 23:59:59.999"), "datetime:2021-01-01 00:00:00.000"},
        {"millisecond", Int(-1), Txt("2020-03-01"), "datetime:2020-02-29 23:59:59.999"},
    };
    // The trace prints unit, amount and date as text, so a failing row names its inputs.
    for (const DateaddCase& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + ValueToText(&c.amount) + " " +
                     ValueToText(&c.date));
        EXPECT_EQ(describe(call(BuiltinDateadd, {Word(c.unit), c.amount, c.date})), c.expected);
    }
}

// Before 1899-12-30 the time of day is subtracted from the day; the arithmetic must still run
// forwards and cross day 0 correctly.
TEST(Dateadd, DatesBefore1899AndTheDateArgumentForms) {
    // A null date and unreadable text are both read as serial 0, which is 1899-12-30, so adding
    // one day gives 1899-12-31. Dt(-1.25) is 1899-12-29 06:00, and one day later is 1899-12-30
    // 06:00. Results up to 9999-12-31 23:59:59.999 and down to 0001-01-01 are still allowed.
    const DateaddCase cases[] = {
        {"day", Int(1), Txt("1899-12-29 06:00"), "datetime:1899-12-30 06:00:00.000"},
        {"day", Int(2), Txt("1899-12-29 06:00"), "datetime:1899-12-31 06:00:00.000"},
        {"hour", Int(1), Txt("1800-01-01 06:00"), "datetime:1800-01-01 07:00:00.000"},
        {"hour", Int(-7), Txt("1899-12-30 06:00"), "datetime:1899-12-29 23:00:00.000"},
        {"minute", Int(30), Txt("1899-12-29 23:45"), "datetime:1899-12-30 00:15:00.000"},
        {"month", Int(1), Txt("1800-01-31 12:00"), "datetime:1800-02-28 12:00:00.000"},
        {"year", Int(100), Txt("1850-06-01 18:00"), "datetime:1950-06-01 18:00:00.000"},
        {"day", Int(1), Dt(serialAt(2020, 2, 28, 18)), "datetime:2020-02-29 18:00:00.000"},
        {"day", Int(1), Dt(-1.25), "datetime:1899-12-30 06:00:00.000"},
        {"day", Int(1), Null(), "datetime:1899-12-31 00:00:00.000"},
        {"day", Int(1), Txt("not a date"), "datetime:1899-12-31 00:00:00.000"},
        // Two-digit years fall in the window of the current year; 20 is 2020 until 2070.
        {"day", Int(1), Txt("20-05-07"), "datetime:2020-05-08 00:00:00.000"},
        {"day", Int(-1), Txt("0001-01-02"), "datetime:0001-01-01 00:00:00.000"},
        {"millisecond", Int(1), Txt("9999-12-31 23:59:59.998"), "datetime:9999-12-31 23:59:59.999"},
        {"month", Int(1), Txt("9999-11-30 12:00"), "datetime:9999-12-30 12:00:00.000"},
        {"m", Int(-1), Txt("0001-02-28"), "datetime:0001-01-28 00:00:00.000"},
        {"year", Int(7979), Txt("2020-12-31"), "datetime:9999-12-31 00:00:00.000"},
    };
    for (const DateaddCase& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + ValueToText(&c.amount) + " " +
                     ValueToText(&c.date));
        EXPECT_EQ(describe(call(BuiltinDateadd, {Word(c.unit), c.amount, c.date})), c.expected);
    }
}

// Groups a case name, the arguments as a vector and the exact message the call must fail with.
struct FailureCase {
    const char* name;
    std::vector<Tdata_rec> arguments;
    const char* message;
};

// failure() takes an initializer_list, which cannot be built from a vector at run time, so the
// values are spelled out by count. Callers pass two or three values.
std::string failureOf(BuiltinBody body, const std::vector<Tdata_rec>& values) {
    switch (values.size()) {
        case 2:
            return failure(body, {values[0], values[1]});
        default:
            return failure(body, {values[0], values[1], values[2]});
    }
}

// dateadd compares its unit word exactly, so "DAY" fails even though "day" works. It also rejects
// "w" and "dy", and the message repeats the unit as given; a null unit leaves nothing after the
// colon. An amount that cannot be read as a number fails with the float parse message, which
// quotes null as ''. Any result outside years 1 to 9999 fails with the range message, and so do
// text too large for a float, such as "1E4000", and amounts of 1e300.
TEST(Dateadd, FailsOnUnitsAmountsAndDatesOutOfRange) {
    const FailureCase cases[] = {
        {"w is no dateadd unit", {Word("w"), Int(1), Txt("2020-01-01")}, "dateadd传入的格式无效:w"},
        {"no day of the year", {Word("dy"), Int(1), Txt("2020-01-01")}, "dateadd传入的格式无效:dy"},
        {"units compare exactly",
         {Txt("DAY"), Int(1), Txt("2020-01-01")},
         "dateadd传入的格式无效:DAY"},
        {"null unit", {Null(), Int(1), Txt("2020-01-01")}, "dateadd传入的格式无效:"},
        {"amount not a number",
         {Word("day"), Txt("x"), Txt("2020-01-01")},
         "'x' is not a valid floating point value"},
        {"null amount",
         {Word("day"), Null(), Txt("2020-01-01")},
         "'' is not a valid floating point value"},
        {"before year 1", {Word("day"), Int(-1), Txt("0001-01-01")}, "日期超出范围!"},
        {"after year 9999", {Word("ms"), Int(1), Txt("9999-12-31 23:59:59.999")}, "日期超出范围!"},
        {"a day after year 9999", {Word("day"), Int(1), Txt("9999-12-31")}, "日期超出范围!"},
        {"months beyond year 9999", {Word("year"), Int(8000), Txt("2020-01-01")}, "日期超出范围!"},
        {"a month beyond year 9999", {Word("month"), Int(1), Txt("9999-12-01")}, "日期超出范围!"},
        {"a month before year 1", {Word("m"), Int(-1), Txt("0001-01-31")}, "日期超出范围!"},
        {"months before year 1", {Word("month"), Flt(-1e300L), Txt("2020-01-01")}, "日期超出范围!"},
        {"amount beyond the float range",
         {Word("day"), Txt("1E4000"), Txt("2020-01-01")},
         "日期超出范围!"},
        {"huge amount of milliseconds",
         {Word("ms"), Flt(1e300L), Txt("2020-01-01")},
         "日期超出范围!"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(BuiltinDateadd, c.arguments), c.message);
    }
}

// --- datepart ---

struct DatepartCase {
    Tdata_rec unit;
    Tdata_rec date;
    int expected;
};

struct UnitWordsCase {
    std::vector<const char*> words;
    int expected;
};

// Units are lower-cased before they are looked up.
TEST(Datepart, EveryUnitWordOfOneDate) {
    // 2020-05-01 13:45:10.250 is a Friday. Its day of the year is 31+29+31+30+1 = 122, it falls in
    // ISO week 18, and weekday gives 5 because Monday counts as 1.
    const UnitWordsCase cases[] = {
        {{"yy", "yyyy", "year", "Year"}, 2020},
        {{"qq", "q", "quarter"}, 2},
        {{"mm", "m", "month"}, 5},
        {{"dy", "y", "dayofyear"}, 122},
        {{"dd", "d", "day"}, 1},
        {{"wk", "ww", "week", "WEEK"}, 18},
        {{"dw", "weekday"}, 5},
        {{"hh", "hour"}, 13},
        {{"mi", "n", "minute"}, 45},
        {{"ss", "s", "second"}, 10},
        {{"ms", "millisecond"}, 250},
    };
    // One date is read with every unit word, so each row's words must all give the same part of
    // that date.
    const Tdata_rec friday = Txt("2020-05-01 13:45:10.250");
    for (const UnitWordsCase& c : cases) {
        for (const char* word : c.words) {
            SCOPED_TRACE(word);
            EXPECT_EQ(describe(call(BuiltinDatepart, {Word(word), friday})),
                      "integer:" + std::to_string(c.expected));
        }
    }
}

TEST(Datepart, WeeksWeekdaysAndDaysOfTheYear) {
    // weekday counts Monday as 1 and Sunday as 7, and week is the ISO week number. So 2016-01-01
    // is still week 53 of 2015, and 2018-12-31 is already week 1. Dt(-1.25) is Friday 1899-12-29
    // 06:00, which gives day 29, hour 6 and weekday 5. Unreadable text reads as 1899-12-30 and
    // gives year 1899.
    const DatepartCase cases[] = {
        {Word("weekday"), Txt("2024-01-07"), 7},  // Sunday
        {Word("dw"), Txt("2024-01-08"), 1},       // Monday
        {Word("week"), Txt("2021-01-03"), 53},    // still the last ISO week of 2020
        {Word("week"), Txt("2021-01-04"), 1},
        {Word("week"), Txt("2019-12-30"), 1},  // already the first ISO week of 2020
        {Word("week"), Txt("2018-12-31"), 1},
        {Word("week"), Txt("2015-12-31"), 53},
        {Word("week"), Txt("2016-01-01"), 53},
        {Word("week"), Txt("2024-01-07"), 1},
        {Word("week"), Txt("2024-01-08"), 2},
        {Word("dy"), Txt("2020-12-31"), 366},
        {Word("dy"), Txt("2021-12-31"), 365},
        {Word("dy"), Txt("2020-03-01"), 61},
        {Word("quarter"), Txt("2020-05-01"), 2},
        {Word("quarter"), Txt("2020-03-31 23:59:59.999"), 1},
        {Word("quarter"), Txt("2020-10-01"), 4},
        {Word("day"), Dt(serialAt(2020, 2, 29, 23, 59, 59, 999)), 29},
        {Word("ms"), Dt(serialAt(2020, 2, 29, 23, 59, 59, 999)), 999},
        // Before 1899-12-30: the fraction is the time of day, not a step back from midnight.
        {Word("day"), Dt(-1.25), 29},
        {Word("hour"), Dt(-1.25), 6},
        {Word("weekday"), Dt(-1.25), 5},
        {Word("weekday"), Txt("1800-01-01"), 3},
        {Word("week"), Txt("1800-01-01"), 1},
        {Word("dy"), Txt("1899-12-29"), 363},
        {Word("weekday"), Txt("0001-01-01"), 1},
        {Word("week"), Txt("9999-12-31"), 52},
        {Word("year"), Txt("not a date"), 1899},
        {Word("year"), Txt("20-05-07"), 2020},
        // Outside years 1 to 9999 every part is 0, as the platform decodes such a serial.
        {Word("year"), Dt(1e8), 0},
        {Word("weekday"), Dt(1e8), 0},
        {Word("week"), Dt(-1e8), 0},
    };
    for (const DatepartCase& c : cases) {
        // The trace reads the unit's text field directly, which works because every unit in these
        // cases is a text value.
        SCOPED_TRACE(c.unit.text + " " + ValueToText(&c.date));
        EXPECT_EQ(describe(call(BuiltinDatepart, {c.unit, c.date})),
                  "integer:" + std::to_string(c.expected));
    }
}

TEST(Datepart, FailsOnDatesOfOtherTypesAndUnknownUnits) {
    // The date must be text or a date value: integers, floats and null fail, and the message shows
    // the value as text. Unlike in datediff, an unknown unit is quoted as written, not
    // lower-cased.
    const FailureCase cases[] = {
        {"integer date", {Word("day"), Int(5)}, "datepart传入的格式无效:5"},
        {"float date", {Word("day"), Flt(1.5L)}, "datepart传入的格式无效:1.5"},
        {"null date", {Word("day"), Null()}, "datepart传入的格式无效:"},
        {"unknown unit as written",
         {Txt("Fortnight"), Txt("2020-01-01")},
         "datepart传入的格式无效:Fortnight"},
        {"w is no datepart unit", {Word("w"), Txt("2020-01-01")}, "datepart传入的格式无效:w"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(BuiltinDatepart, c.arguments), c.message);
    }
}

// --- datediff ---

struct DatediffCase {
    Tdata_rec unit;
    Tdata_rec start;
    Tdata_rec end;
    long long expected;
};

TEST(Datediff, EveryUnitWordCountsAnyPartAsAWholeUnit) {
    // Counts are taken as spans and rounded away from zero, not as differences of calendar fields.
    // A year is 365.25 days, so 731 days backwards is -2.001 years and counts -3. Half a day
    // counts one day, one hour and a millisecond counts two hours, and eight days count two weeks.
    // The millisecond count may reach the full 32-bit range, from 2147483647 down to -2147483648.
    const DatediffCase cases[] = {
        {Word("year"), Txt("2021-01-01"), Txt("2022-01-01"), 1},  // 365 of 365.25 days
        {Word("yy"), Txt("2020-01-01"), Txt("2021-01-01"), 2},    // 366 days
        {Word("yyyy"), Txt("2022-01-01"), Txt("2020-01-01"), -3},
        {Word("month"), Txt("2020-01-31"), Txt("2020-02-01"), 1},
        {Word("mm"), Txt("2020-01-01"), Txt("2020-03-01"), 2},
        {Word("m"), Txt("2020-03-01"), Txt("2020-01-01"), -2},
        {Word("day"), Txt("2020-01-01 00:00"), Txt("2020-01-01 12:00"), 1},
        {Word("dd"), Txt("2020-01-02"), Txt("2020-01-01"), -1},
        {Word("d"), Txt("2020-02-28"), Txt("2020-03-01"), 2},
        {Word("day"), Txt("2020-05-05 10:00"), Txt("2020-05-05 10:00"), 0},
        {Word("week"), Txt("2020-01-01"), Txt("2020-01-08"), 1},
        {Word("wk"), Txt("2020-01-01"), Txt("2020-01-09"), 2},
        {Word("ww"), Txt("2020-01-09"), Txt("2020-01-01"), -2},
        {Word("hour"), Txt("2020-01-01"), Txt("2020-01-01 01:00:00.001"), 2},
        {Word("hh"), Txt("2020-02-28 23:00"), Txt("2020-03-01 01:00"), 26},
        {Word("minute"), Txt("2020-01-01 00:00"), Txt("2020-01-01 00:01"), 1},
        {Word("mi"), Txt("2020-01-01 00:03"), Txt("2020-01-01 00:02"), -1},
        {Word("n"), Txt("2020-01-01 10:00"), Txt("2020-01-01 10:00:00.001"), 1},
        {Word("second"), Txt("2020-01-01 00:00:01"), Txt("2020-01-01 00:00:02"), 1},
        {Word("ss"), Txt("2020-12-31 23:59:59"), Txt("2021-01-01"), 1},
        {Word("s"), Txt("2020-01-01"), Txt("2020-01-01 00:00:01.500"), 2},
        {Word("millisecond"), Txt("2020-01-01"), Txt("2020-01-01 00:00:00.001"), 1},
        {Word("ms"), Txt("2020-01-01"), Txt("2020-01-25 20:31:23.647"), 2'147'483'647},
        {Word("ms"), Txt("2020-01-25 20:31:23.648"), Txt("2020-01-01"), -2'147'483'648},
        {Txt("DAY"), Txt("2020-01-01"), Txt("2020-01-03"), 2},
        {Word("day"), Dt(serialAt(2020, 1, 1, 6)), Dt(serialAt(2020, 1, 2, 6)), 1},
    };
    for (const DatediffCase& c : cases) {
        SCOPED_TRACE(c.unit.text + " " + ValueToText(&c.start) + " " + ValueToText(&c.end));
        EXPECT_EQ(describe(call(BuiltinDatediff, {c.unit, c.start, c.end})),
                  "integer:" + std::to_string(c.expected));
    }
}

// Spans of exact whole units must not gain a unit by float noise, at any time of day.
TEST(Datediff, ExactSpansCountOneUnitAtEveryMinuteOfADay) {
    // Each minute of the day is tried as the start. The end is made by adding (minute + 1) / 1440
    // to midnight, a different float path from encodeTime, so the two serials can carry different
    // rounding and still must count exactly one minute.
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const double start = serialAt(2020, 1, 1, minute / 60, minute % 60);
        const double end = serialAt(2020, 1, 1, 0, 0) + (minute + 1) / 1440.0;
        const Tdata_rec result = call(BuiltinDatediff, {Word("minute"), Dt(start), Dt(end)});
        // ASSERT stops at the first failing minute instead of reporting up to 1440 failures, and
        // the minute is streamed into the message.
        ASSERT_EQ(result.number_value, 1) << "minute " << minute;
    }
}

TEST(Datediff, DatesBefore1899AndEmptyDates) {
    // Null and empty text read as 1899-12-30, two days before 1900-01-01. Dt(-1.25) to Dt(0.25)
    // runs from 1899-12-29 06:00 to 1899-12-30 06:00, which is 1440 minutes even though the
    // serials differ by 1.5.
    const DatediffCase cases[] = {
        {Word("hour"), Txt("1899-12-29 23:00"), Txt("1899-12-30 01:00"), 2},
        {Word("day"), Txt("1899-12-29 06:00"), Txt("1899-12-30 06:00"), 1},
        {Word("minute"), Dt(-1.25), Dt(0.25), 1440},
        {Word("year"), Txt("1800-01-01"), Txt("1900-01-01"), 100},
        {Word("day"), Null(), Txt("1900-01-01"), 2},
        {Word("day"), Txt(""), Txt("1900-01-01"), 2},
    };
    for (const DatediffCase& c : cases) {
        SCOPED_TRACE(c.unit.text + " " + ValueToText(&c.start) + " " + ValueToText(&c.end));
        EXPECT_EQ(describe(call(BuiltinDatediff, {c.unit, c.start, c.end})),
                  "integer:" + std::to_string(c.expected));
    }
}

TEST(Datediff, FailsOnUnreadableDatesAndUnknownUnits) {
    // Both dates are read before the unit is looked at, so a bad date wins over an unknown unit.
    // datediff has no quarter and quotes the unit lower-cased. A millisecond count outside 32 bits
    // fails with the number quoted: sixty days give 60 × 86400000 = 5184000000.
    const FailureCase cases[] = {
        {"start not a date",
         {Word("day"), Txt("abc"), Txt("2020-01-01")},
         "datediff函数传入的日期有误!"},
        {"end not a date",
         {Word("day"), Txt("2020-01-01"), Txt("2020-02-30")},
         "datediff函数传入的日期有误!"},
        {"the date is checked first",
         {Word("fortnight"), Txt("abc"), Txt("2020-01-01")},
         "datediff函数传入的日期有误!"},
        {"no quarter",
         {Word("quarter"), Txt("2020-01-01"), Txt("2020-02-01")},
         "datediff函数不支持该标识:quarter"},
        {"unit lower-cased",
         {Txt("WeekDay"), Txt("2020-01-01"), Txt("2020-02-01")},
         "datediff函数不支持该标识:weekday"},
        // An integer result, so no more than 32 bits: about 24 days of milliseconds.
        {"milliseconds beyond the integer type",
         {Word("ms"), Txt("2020-01-01"), Txt("2020-01-25 20:31:23.648")},
         "数值超出范围:2147483648"},
        {"negative milliseconds beyond the integer type",
         {Word("ms"), Txt("2020-01-25 20:31:23.649"), Txt("2020-01-01")},
         "数值超出范围:-2147483649"},
        {"two months of milliseconds",
         {Word("ms"), Txt("2020-01-01"), Txt("2020-03-01")},
         "数值超出范围:5184000000"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(BuiltinDatediff, c.arguments), c.message);
    }
}

// --- convert ---

// A type word as the parser makes it: the type with its declared length.
Tdata_rec TypeWord(std::uint8_t type, int length) {
    // The type word carries its declared length, and a length of 0 leaves the converted text
    // uncut, as the style cases below rely on.
    Tdata_rec word = make(type);
    word.length = length;
    return word;
}

struct ConvertCase {
    const char* style;
    const char* expected;
};

// The patterns are kept as written: "mi" gives the minute without leading zero and a letter
// i, "mmm" the month's short name, "T" the short time, "mon" month, o, minute, and "AM" a
// letter A and the month.
TEST(ConvertStyles, EveryStyleFormatsTheSameDate) {
    // Styles 20 and 120 give the same text, and so do 21 and 121. The milliseconds, 089, appear in
    // none of the results. Only the style differs from row to row.
    const ConvertCase cases[] = {
        {"101", "03/04/2020"},
        {"102", "20.03.04"},
        {"103", "04/03/2020"},
        {"104", "04.03.20"},
        {"105", "04-03-20"},
        {"108", "15:6i:07"},
        {"110", "03-04-20"},
        {"111", "20/03/04"},
        {"112", "20200304"},
        {"114", "15:6i:07:3月"},
        {"120", "2020-03-04 15:6i:07"},
        {"20", "2020-03-04 15:6i:07"},
        {"121", "2020-03-04 15:6i:07"},
        {"21", "2020-03-04 15:6i:07"},
        {"126", "2020-03-0415:0615:6i:07.3月"},
        {"127", "2020-03-0415:0615:6i:07.3月Z"},
        {"130", "04 3o6 2020 15:6i:07:3月A3"},
        {"131", "04/03/20 15:6i:07:3月A3"},
    };
    // Varchar with length 0, so each row's expected text is the whole formatted date.
    const Tdata_rec type = TypeWord(TypeCode::Varchar, 0);
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.style);
        const Tdata_rec date = Txt("2020-03-04 15:06:07.089");
        EXPECT_EQ(describe(call(BuiltinConvert, {type, date, Txt(c.style)})),
                  std::string("char:") + c.expected);
    }
}

struct ConvertValueCase {
    const char* name;
    Tdata_rec type;
    Tdata_rec value;
    Tdata_rec style;
    const char* expected;  // describe() of the result
};

TEST(ConvertStyles, LengthsValuesAndStyleForms) {
    const ConvertValueCase cases[] = {
        {"cut to the length", TypeWord(TypeCode::Varchar, 10), Txt("2020-03-04 05:06:07"), Int(120),
         "char:2020-03-04"},
        {"eight digits", TypeWord(TypeCode::Varchar, 10), Txt("2020-03-04 05:06:07"), Int(112),
         "char:20200304"},
        {"cut counts characters", TypeWord(TypeCode::Char, 23), Txt("2020-03-04 05:06:07"),
         Int(130), "char:04 3o6 2020 05:6i:07:3月"},
        {"cut inside the name", TypeWord(TypeCode::Char, 10), Txt("2020-03-04 05:06:07"), Int(114),
         "char:05:6i:07:3"},
        {"style as text", TypeWord(TypeCode::Varchar, 0), Txt("2020-03-04"), Txt("103"),
         "char:04/03/2020"},
        {"style as float", TypeWord(TypeCode::Varchar, 0), Txt("2020-03-04"), Flt(112),
         "char:20200304"},
        {"date value", TypeWord(TypeCode::Varchar, 0), Dt(serialAt(2021, 12, 31, 23, 59, 58)),
         Int(120), "char:2021-12-31 23:59i:58"},
        {"before 1899", TypeWord(TypeCode::Varchar, 0), Txt("1800-01-01 06:07:08"), Int(120),
         "char:1800-01-01 06:7i:08"},
        {"negative serial", TypeWord(TypeCode::Varchar, 0), Dt(-1.25), Int(120),
         "char:1899-12-29 06:0i:00"},
        {"number reads as an hour", TypeWord(TypeCode::Varchar, 0), Int(5), Int(120),
         "char:1899-12-30 05:0i:00"},
        {"unreadable text", TypeWord(TypeCode::Varchar, 0), Txt("abc"), Int(112), "char:18991230"},
        {"null gives the empty text", TypeWord(TypeCode::Varchar, 20), Null(), Int(120), "char:"},
        {"empty text", TypeWord(TypeCode::Varchar, 20), Txt(""), Int(120), "char:"},
        {"null before the style is looked at", TypeWord(TypeCode::Varchar, 20), Null(), Int(999),
         "char:"},
    };
    for (const ConvertValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(call(BuiltinConvert, {c.type, c.value, c.style})), c.expected);
    }
}

TEST(ConvertStyles, UnknownStyleFailsWithNothingAfterTheColon) {
    const Tdata_rec type = TypeWord(TypeCode::Varchar, 10);
    // A style fails unless it reads as a known number. "1200", " 120" with a leading space, 999
    // and null each give the same message with nothing after the colon.
    for (const Tdata_rec& style : {Int(999), Txt("1200"), Txt(" 120"), Null()}) {
        SCOPED_TRACE(ValueToText(&style));
        EXPECT_EQ(failure(BuiltinConvert, {type, Txt("2020-03-04"), style}), "传入的格式无效:");
    }
}

// --- from running programs ---

struct ProgramCase {
    const char* name;
    const char* program;
    const char* printed;
    const char* error;
};

// An error keeps what was printed before it ("a" in the unknown-unit case) and starts with a line
// prefix and \r\n. A third datepart argument is rejected with the message shown. Case names use
// underscores because they become test names.
const ProgramCase kProgramCases[] = {
    {"dateadd_into_a_variable",
     "declare @d datetime\nset @d = dateadd(day, 1, '2024-02-28')\nprint @d",
     "2024-02-29 00:00:00.000\n", ""},
    {"dateadd_of_a_date_variable",
     "declare @d datetime\nset @d = '2020-01-31 08:00'\nset @d = dateadd(month, 1, @d)\nprint @d",
     "2020-02-29 08:00:00.000\n", ""},
    {"datepart_words",
     "declare @i int\nset @i = datepart(week, '2021-01-03')\nprint @i\n"
     "set @i = datepart(dw, '2024-01-08')\nprint @i",
     "53\n1\n", ""},
    {"datediff_minute_is_exact",
     "declare @a datetime\ndeclare @b datetime\nset @a = '2020-01-01 00:00'\n"
     "set @b = dateadd(minute, 1, @a)\ndeclare @i int\nset @i = datediff(minute, @a, @b)\nprint @i",
     "1\n", ""},
    {"convert_with_a_type_length",
     "declare @s varchar(20)\nset @s = convert(varchar(10), '2020-03-04 05:06:07', 120)\nprint @s",
     "2020-03-04\n", ""},
    {"isdate_of_null", "declare @i int\nset @i = isdate(null)\nprint @i", "0\n", ""},
    {"dateadd_unknown_unit", "declare @d datetime\nprint 'a'\nset @d = dateadd(w, 1, '2020-01-01')",
     "a\n", "t 第3行\r\ndateadd传入的格式无效:w"},
    {"datediff_bad_date", "declare @i int\nset @i = datediff(day, 'abc', '2020-01-01')", "",
     "t 第2行\r\ndatediff函数传入的日期有误!"},
    {"datepart_count", "declare @i int\nset @i = datepart(day, '2020-01-01', 1)", "",
     "t 第2行\r\nconvert函数传入的参数过多!"},
};

// Combines the program-running fixture with a ProgramCase parameter, so each entry of
// kProgramCases runs as its own test.
class DateProgram : public run_harness::RunTest,
                    public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(DateProgram, RunsAndPrints) {
    // run returns both the printed text and the error text, and each is compared whole.
    const run_harness::Outcome outcome = run(GetParam().program);
    EXPECT_EQ(outcome.error, GetParam().error);
    EXPECT_EQ(outcome.printed, GetParam().printed);
}

// The name generator returns each case's name, which gtest requires to be made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BuiltinDates, DateProgram, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixes the clock at the same instant as FixedClock for a whole program run, and clears it before
// the base fixture tears down.
class ClockedProgram : public run_harness::RunTest {
protected:
    void SetUp() override {
        SetDateClock([] { return serialAt(2024, 6, 15, 9, 30, 0, 125); });
    }
    void TearDown() override {
        SetDateClock(nullptr);
        run_harness::RunTest::TearDown();
    }
};

TEST_F(ClockedProgram, GetdateReadsTheClock) {
    // getdate is called from a program and printed, milliseconds included.
    const run_harness::Outcome outcome = run("declare @d datetime\nset @d = getdate()\nprint @d");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "2024-06-15 09:30:00.125\n");
}

}  // namespace
