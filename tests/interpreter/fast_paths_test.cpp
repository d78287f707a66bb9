// The interpreter's fast paths against the general routines they stand in for: each must give
// the general result on every value, the boundaries of where it applies included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "interpreter/assign.h"
#include "interpreter/data_rec.h"
#include "interpreter/decimal.h"
#include "platform/rtl/float_text.h"
#include "run_harness.h"

namespace {

// Values at and around the whole-number limit, signs, zeros, fractions, non-finite values.
std::vector<long double> numberTextTable() {
    const long double inf = std::numeric_limits<long double>::infinity();
    std::vector<long double> values = {
        0.0L, -0.0L, 1, -1, 7, 42, 100, -100, 2147483647.0L, -2147483648.0L, 4294967296.0L,
        999999999999999.0L, -999999999999999.0L, kWholeTextLimit, -kWholeTextLimit,
        kWholeTextLimit + 1, 1e16L, 1e18L, 9007199254740993.0L, 1e300L, -1e300L,
        0.5L, -0.5L, 1.5L, -2.5L, 0.1L, 1.25L, 1e-5L, 1e-300L, 123456789.125L,
        999999999999999.5L, 999999999999998.75L, std::nextafter(1.0L, 2.0L),
        std::nextafter(1.0L, 0.0L), std::nanl(""), inf, -inf};
    for (int i = -1000; i <= 1000; ++i) values.push_back(i * 1.5L);
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<long long> whole(-1000000000000000LL, 1000000000000000LL);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(static_cast<long double>(whole(random)));
        values.push_back(real(random));
    }
    return values;
}

TEST(NumberText, GivesTheFloatTextOfEveryValue) {
    for (long double value : numberTextTable()) {
        SCOPED_TRACE(rtl::floatToText(value));
        EXPECT_EQ(NumberText(value), rtl::floatToText(value));
    }
}

// The number text table, its halves and thousandths, and values around one and 2^63.
TEST(FloorNumber, GivesTheFloorOfEveryValue) {
    const long double edge = 9223372036854775808.0L;  // 2^63: every value from here is whole
    std::vector<long double> values = numberTextTable();
    for (long double v : {edge, -edge, edge / 2 - 0.5L, -edge / 2 + 0.5L, edge * 4, -edge * 4,
                          std::nextafter(edge, 0.0L), std::nextafter(-edge, 0.0L), 0.999L,
                          -0.999L, 1.0L - 1e-19L, -1.0L + 1e-19L, 2.5L, -2.5L, -3.0L,
                          std::nextafter(-0.0L, -1.0L), std::nextafter(0.0L, 1.0L),
                          std::numeric_limits<long double>::denorm_min(),
                          -std::numeric_limits<long double>::max()})
        values.push_back(v);
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(values[i] / 2);
        values.push_back(values[i] / 1000);
    }
    for (long double value : values) {
        SCOPED_TRACE(rtl::floatToText(value));
        const long double expected = std::floor(value);
        const long double floored = FloorNumber(value);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(floored));
            continue;
        }
        EXPECT_EQ(floored, expected);
        EXPECT_EQ(std::signbit(floored), std::signbit(expected));
    }
}

// Whole numbers read and written through the value's bits give the values and encodings the
// processor's own conversions give; anything else is declined.
TEST(WholeNumberBits, MatchTheProcessorsConversions) {
    const long double edge = 9223372036854775808.0L;  // 2^63
    std::vector<long double> values = numberTextTable();
    for (long double v : {edge, -edge, std::nextafter(edge, 0.0L), std::nextafter(-edge, 0.0L),
                          std::numeric_limits<long double>::denorm_min(), 0.75L, -1e-4000L})
        values.push_back(v);
    for (long double value : values) {
        SCOPED_TRACE(rtl::floatToText(value));
        const bool whole = std::isfinite(value) && std::floor(value) == value &&
                           std::fabs(value) < edge && !(value == 0 && std::signbit(value));
        std::int64_t number = 0;
        ASSERT_EQ(WholeNumberOf(value, number), whole);
        if (!whole) continue;
        EXPECT_EQ(static_cast<long double>(number), value);
        long double written = 1.5L;
        SetWholeNumber(written, number);
        EXPECT_EQ(std::memcmp(&written, &value, 10), 0);  // the ten bytes the value uses
    }
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 10000; ++i) {
        const auto number = static_cast<std::int64_t>(random() >> (i % 64));
        for (std::int64_t n : {number, -number}) {
            long double written = 0;
            SetWholeNumber(written, n);
            const long double converted = static_cast<long double>(n);
            ASSERT_EQ(std::memcmp(&written, &converted, 10), 0) << n;
            std::int64_t back = 0;
            ASSERT_TRUE(WholeNumberOf(written, back));
            EXPECT_EQ(back, n);
        }
    }
}

TEST(NumberText, ScaledNumbersMatchTheirFloatTexts) {
    for (long double value : numberTextTable()) {
        if (!std::isfinite(value) || std::fabs(value) > 1e18L) continue;
        for (int scale : {0, 2, 4}) {
            SCOPED_TRACE(rtl::floatToText(value) + " at scale " + std::to_string(scale));
            EXPECT_EQ(FloatToScaled(scale, value),
                      ScaleNumeric(rtl::floatToText(value), scale, true));
        }
    }
}

// The digits of 128-bit values on both sides of the 64-bit range, against the decimal routines
// given the value's two 64-bit halves.
TEST(WriteInt128, WritesTheDecimalDigitsOfEveryValue) {
    const __int128 top64 = INT64_MAX, bottom64 = INT64_MIN;
    const __int128 top128 = ~(static_cast<unsigned __int128>(1) << 127);
    std::vector<__int128> values = {0, 1, -1, 9, 10, -10, top64, top64 + 1, bottom64,
                                    bottom64 - 1, top64 * 10, bottom64 * 1000, top128,
                                    -top128, -top128 - 1};
    std::mt19937_64 random(11);
    for (int i = 0; i < 300; ++i) {
        const auto high = static_cast<std::int64_t>(random()) >> (i % 64);
        values.push_back(static_cast<__int128>(high) * 1000003 + static_cast<int>(random() % 7));
        values.push_back((static_cast<__int128>(high) << 64) | random());
    }
    for (__int128 value : values) {
        const auto high = static_cast<std::int64_t>(value >> 64);
        const auto low = static_cast<std::uint64_t>(value);
        const std::string expected = DecimalAdd(
            DecimalMul(std::to_string(high), "18446744073709551616"), std::to_string(low));
        SCOPED_TRACE(expected);
        std::string written;
        WriteInt128(value, written);
        EXPECT_EQ(written, expected);
    }
}

// Texts on both sides of where machine arithmetic takes over: digit counts around 18, scales
// around 18, rounding digits, signed zeros, and the lenient forms the decimal routines read.
TEST(ScaleNumeric, GivesTheDecimalRoutinesTextOfEveryValue) {
    std::vector<std::string> texts = {
        "0", "-0", "0.0", "-0.00", "1", "-1", "1.5", "-1.5", "2.35", "-2.35", "2.34", "0.005",
        "-0.005", "-0.004", "0.0049", "0.5", "-0.5", "9.995", "-9.995", "99.5", "007.500",
        "123456789012345678", "-123456789012345678", "1234567890123456789",
        "12345678901234567.8", "1.23456789012345678", "0.123456789012345678",
        "999999999999999999", "-999999999999999999", "99999999999999999.9", "1.", ".5", "-.5",
        "", "-", ".", " 1.5", "1.5 ", "+1.5", "1E3", "1.5E-7", "1,5", "abc", "1.2.3", "--1"};
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> digit(0, 9), length(1, 20);
    for (int i = 0; i < 500; ++i) {
        std::string text = i % 2 ? "-" : "";
        const int whole = length(random), fraction = length(random) % 12;
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + digit(random));
        if (fraction) text += '.';
        for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + digit(random));
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (int scale : {-1, 0, 1, 2, 4, 17, 18, 19, 30}) {
            for (bool round : {true, false}) {
                SCOPED_TRACE("'" + text + "' at scale " + std::to_string(scale) +
                             (round ? " rounded" : ""));
                std::string general, fast;
                try {
                    general = ScaleNumericByDecimals(text, scale, round);
                } catch (const std::exception& e) {
                    general = std::string("error: ") + e.what();
                }
                try {
                    fast = ScaleNumeric(text, scale, round);
                } catch (const std::exception& e) {
                    fast = std::string("error: ") + e.what();
                }
                EXPECT_EQ(fast, general);
            }
        }
    }
}

// Programs run in a fast form and in a general form of the same statement.
class FastForms : public run_harness::RunTest {
protected:
    // Runs the fast and the general form of a program: they must print and raise alike, and
    // the fast form print what is expected (null: fail).
    void expectSameOutcome(const std::string& fast, const std::string& general,
                           const char* printed) {
        const run_harness::Outcome fastOutcome = run(fast);
        const run_harness::Outcome generalOutcome = run(general);
        EXPECT_EQ(fastOutcome.printed, generalOutcome.printed);
        EXPECT_EQ(fastOutcome.error, generalOutcome.error);
        if (printed) EXPECT_EQ(fastOutcome.printed, printed);
        else EXPECT_NE(fastOutcome.error, "");
    }
};

// "@s = @s + x" appends in place; "@s = '' + @s + x" joins the same texts on the general path.
// Each case runs both forms and compares what they print and raise, and the expected output.
struct AppendCase {
    const char* label;
    const char* declarations;  // @s is the variable appended to
    const char* piece;
    const char* printed;  // by the fast form
};

TEST_F(FastForms, TextAppendGivesTheGeneralPathsResult) {
    const AppendCase cases[] = {
        {"varchar", "declare @s varchar(10) = 'ab'", "'cd'", "[abcd]\n"},
        {"varchar loses blanks", "declare @s varchar(10) = 'ab'", "'cd  '", "[abcd]\n"},
        {"varchar of blanks", "declare @s varchar(10) = ''", "'   '", "[]\n"},
        {"char keeps blanks", "declare @s char(10) = 'ab'", "'cd  '", "[abcd  ]\n"},
        {"itself", "declare @s varchar(10) = 'ab'", "@s", "[abab]\n"},
        {"a call", "declare @s varchar(10) = 'ab'", "upper('x')", "[abX]\n"},
        {"a nested sum", "declare @s varchar(10) = 'ab'", "('c' + 'd')", "[abcd]\n"},
        {"a char variable", "declare @s varchar(10) = 'ab', @c char(4) = 'c '", "@c", "[abc]\n"},
        {"null piece", "declare @s varchar(10) = 'ab', @n varchar(10)", "@n", "null\n"},
        {"null variable", "declare @s varchar(10)", "'x'", "null\n"},
        {"number piece", "declare @s varchar(10) = '12'", "3", "[15]\n"},
        {"numeric piece", "declare @s varchar(10) = '1.5'", "@m",
         "[3.75]\n"},
        {"date piece", "declare @s varchar(10) = 'ab', @d datetime = getdate()", "@d", nullptr},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string head =
            std::string(c.declarations) + "\ndeclare @m numeric(10,2) = 2.25, @t varchar(40)\n";
        const std::string tail =
            "\nif @s is null print 'null'\nelse\nbegin\n  set @t = '[' + @s + ']'\n"
            "  print @t\nend";
        expectSameOutcome(head + "set @s = @s + " + c.piece + tail,
                          head + "set @s = '' + @s + " + c.piece + tail, c.printed);
    }
}

// Growing a text in a loop keeps every piece, in order.
TEST_F(FastForms, TextAppendLoopKeepsEveryPiece) {
    const run_harness::Outcome outcome =
        run("declare @s varchar(10) = '', @i int = 0, @n int, @t varchar(10)\n"
            "while @i < 1000\nbegin\n  set @s = @s + 'ab'\n  set @i = @i + 1\nend\n"
            "set @n = len(@s)\nprint @n\nset @t = substring(@s, 1995, 6)\nprint @t");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "2000\nababab\n");
}

// "@v = a + b" into an integer variable takes the sum directly; "@v = (a + b)" goes through the
// general path. Each case runs both forms and compares what they print and raise.
struct SumCase {
    const char* label;
    const char* sum;
    const char* printed;  // by the direct form; null for an error
};

TEST_F(FastForms, DirectSumGivesTheGeneralPathsResult) {
    const SumCase cases[] = {
        {"integers", "@i + 1", "8\n"},
        {"minus", "@i - 10", "-3\n"},
        {"float floored", "@i + 2.9", "9\n"},
        {"negative float floored", "@i - 9.9", "-3\n"},
        {"float variable first", "@f + @i", "9\n"},
        {"another variable", "@j + @i", "1007\n"},
        {"a computed right", "@i + abs(-3)", "10\n"},
        {"at the top", "@top + 0", "2147483647\n"},
        {"beyond the top", "@top + 1", nullptr},
        {"float beyond the top", "@top + 1.5", nullptr},
        {"below the bottom", "@bottom - 1", nullptr},
        {"null operand", "@i + @none", "null\n"},
        {"text operand", "@i + '5'", "12\n"},
        {"numeric operand", "@i + @m", "9\n"},
        {"negative zeros", "@nz + @nz", "0\n"},
        {"whole float", "@i - 7.0", "0\n"},
        {"text minus", "@i - 'x'", nullptr},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string head =
            "declare @v int = 0, @i int = 7, @j int = 1000, @f float = 2.5, @none int, "
            "@top int = 2147483647, @bottom int = -2147483648, @m numeric(10,2) = 2.25, "
            "@nz int\nset @nz = -0.0\n";
        const std::string tail = "\nif @v is null print 'null'\nelse print @v";
        expectSameOutcome(head + "set @v = " + c.sum + tail,
                          head + "set @v = (" + c.sum + ")" + tail, c.printed);
    }
}

// "@n = a + b" into a numeric variable writes the exact sum's digits directly; "@n = (a + b)"
// goes through the general path. Each case runs both forms and compares what they print.
TEST_F(FastForms, ExactSumGivesTheGeneralPathsResult) {
    const SumCase cases[] = {
        {"numeric and float", "@n + 1.25", "3.5\n"},
        {"minus", "@n - 10", "-7.75\n"},
        {"float first", "0.005 + @n", "2.255\n"},
        {"rounded literal", "@n + 0.00005", "2.2501\n"},
        {"two numerics", "@n + @m", "4.5\n"},
        {"a finer operand", "@n + @fine", "2.25\n"},
        {"a coarser sum", "@c + @c", "3\n"},
        {"itself", "@n + @n", "4.5\n"},
        {"integer", "@n - @i", "-4.75\n"},
        {"negative to zero", "@n - 2.25", "0\n"},
        {"eighteen digits", "@big + @big", "99999999999999999.98\n"},
        {"nineteen digits", "@big + @big + @big", "149999999999999999.97\n"},
        {"null operand", "@n + @none", "null\n"},
        {"text operand", "@n + '1.5'", "3.75\n"},
        {"date operand", "@n + @d", "43863.25\n"},
        {"text that is no number", "@n - 'x'", nullptr},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string head =
            "declare @v numeric(20,4) = 0, @n numeric(18,4) = 2.25, @m numeric(10,2) = 2.25, "
            "@fine numeric(18,6) = 0.000004, @c numeric(10,1) = 1.5, @i int = 7, @none int, "
            "@big numeric(18,2) = 49999999999999999.99, @d datetime = '2020-01-31'\n";
        const std::string tail = "\nif @v is null print 'null'\nelse print @v";
        expectSameOutcome(head + "set @v = " + c.sum + tail,
                          head + "set @v = (" + c.sum + ")" + tail, c.printed);
    }
}

// A call's lone variable or literal argument is read where it stands; "f((x))" evaluates it
// into a temporary first. Both forms must print and raise the same.
TEST_F(FastForms, LoneArgumentsGiveTheGeneralPathsResult) {
    struct Case {
        const char* label;
        const char* direct;
        const char* general;
        const char* printed;  // null for an error
    };
    const Case cases[] = {
        {"text variable", "len(@s)", "len((@s))", "5\n"},
        {"text literal", "upper('abc')", "upper(('abc'))", "ABC\n"},
        {"null variable", "upper(@none)", "upper((@none))", ""},
        {"integer variable", "abs(@i)", "abs((@i))", "7\n"},
        {"numeric variable", "ltrim(@m)", "ltrim((@m))", "2.25\n"},
        {"a sum's right operand", "@i + (@j)", "@i + ((@j))", "993\n"},
        {"a comparison's right operand", "@i < (@j)", "@i < ((@j))", "true\n"},
        {"a text that is no number", "char(@s)", "char((@s))", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string head =
            "declare @s varchar(10) = 'hello', @none varchar(5), @i int = -7, @j int = 1000, "
            "@m numeric(10,2) = 2.25, @v varchar(40)\n";
        const std::string tail = "\nprint @v";
        expectSameOutcome(head + "set @v = " + c.direct + tail,
                          head + "set @v = " + c.general + tail, c.printed);
    }
}

// A loop condition comparing two numbers is tested without its value record; "while (c)"
// goes through the general evaluation. Both forms must run the same turns and fail alike.
TEST_F(FastForms, LoopConditionsTestAsTheGeneralEvaluation) {
    const SumCase cases[] = {
        {"less", "@i < 3", "3\n"},
        {"less or equal", "@i <= 3", "4\n"},
        {"greater", "5 > @i", "5\n"},
        {"greater or equal", "@f >= @i", "3\n"},
        {"equal", "@i = 0", "1\n"},
        {"not equal", "@i <> 4", "4\n"},
        {"float against integer", "@i < 2.5", "3\n"},
        {"whole float", "@i < 2.0", "2\n"},
        {"beyond the integer type", "@i > @big", "0\n"},
        {"negative zero", "@i <= -0.0", "1\n"},
        {"null operand", "@i < @none", "0\n"},
        {"text operand", "@i < '2'", "2\n"},
        {"not a bool", "@i + 1", nullptr},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string head =
            "declare @i int = 0, @f float = 2.5, @none int, @big float = 3000000000\n";
        const std::string tail = "\n  set @i = @i + 1\nprint @i";
        expectSameOutcome(head + "while " + c.sum + tail,
                          head + "while (" + c.sum + ")" + tail, c.printed);
    }
}

}  // namespace
