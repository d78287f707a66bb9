// Exact decimal arithmetic: fixed cases, errors, and a check against GMP rationals.
#include "interpreter/decimal.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Both error types must derive from std::runtime_error, so thrownText's std::exception branch can
// still report either one, and callers that catch runtime_error see every decimal failure.
// Changing either base breaks the build here.
static_assert(std::is_base_of_v<std::runtime_error, DecimalDivisionError>);
static_assert(std::is_base_of_v<std::runtime_error, DecimalRangeError>);

using BinaryOp = std::string (*)(const std::string&, const std::string&);

// zeros and nines build long digit runs, so the 38-digit and scale-limit cases below need not
// spell them out; zeros(0) is the empty string.
std::string zeros(size_t n) { return std::string(n, '0'); }
std::string nines(size_t n) { return std::string(n, '9'); }

// what() of the expected exception, or a marker that makes the comparison fail.
template <class Error>
std::string thrownText(const std::function<void()>& call) {
    // The expected Error is caught before std::exception. A wrong exception type still returns a
    // text, behind a marker, so the EXPECT_EQ on the exact message fails with a readable diff
    // instead of aborting the test.
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("<other exception> ") + e.what();
    }
    // Reached only when call returned normally.
    return "<no exception>";
}

// ---- helpers on texts ----

struct SplitCase {
    std::string text;
    std::string separator;
    std::string before;
    std::string after;
};

// Only the first occurrence of the separator splits ("1.2.3" gives "1" and "2.3"). A missing
// separator gives empty text on both sides ("12" gives "" and ""), not the whole text before it.
// Separators of several characters work the same way.
TEST(DecimalTest, TextBeforeAndAfter) {
    const SplitCase cases[] = {
        {"12.50", ".", "12", "50"},     {"12", ".", "", ""},
        {".5", ".", "", "5"},           {"5.", ".", "5", ""},
        {"a::b::c", "::", "a", "b::c"}, {"", ".", "", ""},
        {"1.2.3", ".", "1", "2.3"},
    };
    for (const SplitCase& c : cases) {
        // Labels any failure inside this iteration with the input that caused it.
        SCOPED_TRACE(c.text + " / " + c.separator);
        EXPECT_EQ(TextBefore(c.text, c.separator), c.before);
        EXPECT_EQ(TextAfter(c.text, c.separator), c.after);
    }
}

struct TextCase {
    std::string text;
    std::string expected;
};

// Leading whole zeros and trailing fraction zeros go, a bare leading point gains a "0" whole part,
// and an empty or lone "." reads as "0". Inner zeros stay ("00.0700" gives "0.07").
TEST(DecimalTest, Normalize) {
    const TextCase cases[] = {
        {"007.500", "7.5"}, {"000", "0"},     {".5", "0.5"},       {"", "0"},
        {"5.", "5"},        {"1200", "1200"}, {"0.000", "0"},      {"10.10", "10.1"},
        {".", "0"},         {"0012", "12"},   {"00.0700", "0.07"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalNormalize(c.text), c.expected);
    }
}

// Drops zeros at both ends across the point and removes the point, while inner zeros are kept:
// "012.50" gives "125", "1200" gives "12", "100.001" gives "100001". Every spelling of zero gives
// the empty string.
TEST(DecimalTest, SignificantDigits) {
    const TextCase cases[] = {
        {"012.50", "125"}, {"0", ""},        {"0.00", ""},          {"", ""},
        {"1200", "12"},    {"0.0012", "12"}, {"3.14159", "314159"}, {"100.001", "100001"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SignificantDigits(c.text), c.expected);
    }
}

struct FractionCase {
    std::string text;
    int expected;
};

// A point yields the count of digits after it, trailing zeros included ("12.000" gives 3, "100."
// gives 0). Without a point, trailing whole zeros count negatively ("1200" gives -2), and both "0"
// and "10" give -1.
TEST(DecimalTest, FractionDigits) {
    const FractionCase cases[] = {
        {"1200", -2}, {"1.50", 2}, {"5", 0},      {"", 0},        {"0", -1},
        {"100.", 0},  {".5", 1},   {"12.000", 3}, {"3.14159", 5}, {"10", -1},
    };
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FractionDigits(c.text), c.expected);
    }
}

struct MulDigitCase {
    std::string digits;
    int d;
    std::string expected;
};

// The product keeps the input's length, leading zeros included ("0012" x 5 gives "0060"). It grows
// by one digit only when the top digit carries ("99" x 9 gives "891"). Digit 0 yields zeros of the
// same length, and an empty input stays empty.
TEST(DecimalTest, MulDigit) {
    const MulDigitCase cases[] = {
        {"123", 0, "000"}, {"12", 9, "108"}, {"0012", 5, "0060"}, {"99", 9, "891"},
        {"", 7, ""},       {"5", 2, "10"},   {"7", 1, "7"},       {"000", 9, "000"},
    };
    for (const MulDigitCase& c : cases) {
        SCOPED_TRACE(c.digits + " x " + std::to_string(c.d));
        EXPECT_EQ(DecimalMulDigit(c.digits, c.d), c.expected);
    }
}

// ---- addition, subtraction, multiplication ----

struct BinaryCase {
    // Only used to label the trace; op is the function actually called.
    const char* name;
    BinaryOp op;
    std::string a;
    std::string b;
    std::string expected;
};

// Operands are read leniently. Surrounding whitespace is ignored, an empty text or a lone "-"
// counts as zero, non-digit characters are skipped ("1a2" and "1中2" read as 102), and a second
// point is ignored ("1.2.3" reads as 1.203). Exponents take e or E, a sign and leading zeros
// ("1e0000000000000000002" is 100). Results are always normalized, and zero is never written as
// "-0".
TEST(DecimalTest, AddSubMul) {
    const BinaryCase cases[] = {
        {"add", DecimalAdd, "1.5", "2.75", "4.25"},
        {"add", DecimalAdd, "-1.5", "2", "0.5"},
        {"add", DecimalAdd, "-1", "-2", "-3"},
        {"add", DecimalAdd, "", "", "0"},
        {"add", DecimalAdd, "0.5", "0.5", "1"},
        {"add", DecimalAdd, "1.5", "-2", "-0.5"},
        {"add", DecimalAdd, "-1.5", "", "-1.5"},
        {"add", DecimalAdd, "", "-2", "-2"},
        {"add", DecimalAdd, "-0", "", "0"},
        {"add", DecimalAdd, "-0.00", "0", "0"},
        {"add", DecimalAdd, "-2.5", "2.5", "0"},
        {"add", DecimalAdd, "  007.500 ", "\t.5", "8"},
        {"add", DecimalAdd, "5.", ".25", "5.25"},
        {"add", DecimalAdd, "-", "3", "3"},
        {"add", DecimalAdd, "1a2", "0", "102"},
        {"add", DecimalAdd, "1中2", "0", "102"},
        {"add", DecimalAdd, "1.2.3", "0", "1.203"},
        {"add", DecimalAdd, "1e", "0", "10"},
        {"add", DecimalAdd, "1E-7", "0", "0.0000001"},
        {"add", DecimalAdd, "1.5E15", "0", "15" + zeros(14)},
        {"add", DecimalAdd, "-2.5e+3", "1", "-2499"},
        {"add", DecimalAdd, "1e0", "1E-0", "2"},
        {"add", DecimalAdd, "0.0e5", "-0E-3", "0"},
        {"add", DecimalAdd, "12.5e-1", "0", "1.25"},
        {"add", DecimalAdd, "1e0000000000000000002", "0", "100"},
        {"add", DecimalAdd, nines(38), "1", "1" + zeros(38)},
        {"add", DecimalAdd, "0." + nines(38), "0." + zeros(37) + "1", "1"},
        {"add", DecimalAdd, "-" + nines(38), nines(38), "0"},
        {"add", DecimalAdd, nines(19) + "." + nines(19), "0." + zeros(18) + "1", "1" + zeros(19)},
        {"sub", DecimalSub, "1", "1.00", "0"},
        {"sub", DecimalSub, "2", "3.5", "-1.5"},
        {"sub", DecimalSub, "-2", "3", "-5"},
        {"sub", DecimalSub, "-2", "-3", "1"},
        {"sub", DecimalSub, "2", "-3", "5"},
        {"sub", DecimalSub, "-0", "0", "0"},
        {"sub", DecimalSub, "-5", "", "-5"},
        {"sub", DecimalSub, "", "5", "-5"},
        {"sub", DecimalSub, "10.01", "0.02", "9.99"},
        {"sub", DecimalSub, "1E-7", "1e-7", "0"},
        {"sub", DecimalSub, "1" + zeros(38), "1", nines(38)},
        {"sub", DecimalSub, "0", "0." + zeros(37) + "1", "-0." + zeros(37) + "1"},
        {"mul", DecimalMul, "1.5", "2", "3"},
        {"mul", DecimalMul, "0.1", "0.1", "0.01"},
        {"mul", DecimalMul, "-1.5", "2", "-3"},
        {"mul", DecimalMul, "-1", "0", "0"},
        {"mul", DecimalMul, "0", "-1", "0"},
        {"mul", DecimalMul, "-0.00", "-3", "0"},
        {"mul", DecimalMul, "-2", "-3", "6"},
        {"mul", DecimalMul, "1.5", "", "0"},
        {"mul", DecimalMul, "0012.50", "4", "50"},
        {"mul", DecimalMul, "1200", "0.01", "12"},
        {"mul", DecimalMul, "1E-7", "1e7", "1"},
        {"mul", DecimalMul, "-2.5e+3", "2", "-5000"},
        {"mul", DecimalMul, "1a", "2", "20"},
        // (10^38 - 1)^2 = 10^76 - 2 * 10^38 + 1
        {"mul", DecimalMul, nines(38), nines(38), nines(37) + "8" + zeros(37) + "1"},
        {"mul", DecimalMul, "0." + zeros(37) + "1", "0." + zeros(37) + "1", "0." + zeros(75) + "1"},
        {"mul", DecimalMul, "-" + nines(38), "0.1", "-" + nines(37) + ".9"},
    };
    // One loop covers add, sub and mul, because every case carries its own function pointer.
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " [" + c.a + "] [" + c.b + "]");
        EXPECT_EQ(c.op(c.a, c.b), c.expected);
    }
}

// ---- division ----

struct DivCase {
    std::string a;
    std::string b;
    // How many fraction digits to keep. A negative count also clears that many low whole digits:
    // 1234 to -2 gives 1200.
    int decimals;
    std::string expected;
};

// The quotient is truncated toward zero: 2/3 to 2 gives "0.66", -1999 to -3 gives "-1000". A
// nonzero dividend whose truncated quotient is zero gives the empty string ("1"/"3" to 0), while a
// zero dividend gives "0". Results are normalized ("10"/"4" to 2 gives "2.5"). The last three
// cases reach kDecimalScaleLimit exactly, both as the decimals count and as an exponent.
TEST(DecimalTest, Div) {
    const DivCase cases[] = {
        {"1", "3", 2, "0.33"},
        {"2", "3", 2, "0.66"},
        {"-1", "3", 2, "-0.33"},
        {"1", "-3", 2, "-0.33"},
        {"-1", "-3", 2, "0.33"},
        {"12", "125", 3, "0.096"},
        {"1", "3", 0, ""},
        {"-1", "3", 0, ""},
        {"9", "9", 0, "1"},
        {"10", "4", 2, "2.5"},
        {"100", "4", 0, "25"},
        {"1000", "4", 0, "250"},
        {"0", "7", 4, "0"},
        {"-0.00", "7", 4, "0"},
        {"", "7", 4, "0"},
        {"1", "15", 2, "0.06"},
        {"12", "123", 3, "0.097"},
        {"1200", "123", 0, "9"},
        {"3.14159", "1", 2, "3.14"},
        {"-3.14159", "1", 2, "-3.14"},
        {"0.000123", "0.1", 2, ""},
        {"0.000123", "0.1", 4, "0.0012"},
        {"1.99999", "1", 0, "1"},
        {" 7.50 ", " 2.5 ", 3, "3"},
        {"7", ".5", 0, "14"},
        {"5.", "2.", 1, "2.5"},
        {"1E-7", "1", 7, "0.0000001"},
        {"1E-7", "1", 6, ""},
        {"-2.5e+3", "1e3", 1, "-2.5"},
        {"1.5E15", "3", 0, "5" + zeros(14)},
        {"1234", "1", -2, "1200"},
        {"-1999", "1", -3, "-1000"},
        {"5", "1", -1, ""},
        {nines(38), "1", 0, nines(38)},
        {nines(38), nines(38), 5, "1"},
        {"1", nines(38), 40, "0." + zeros(37) + "1"},
        {"1", nines(38), 76, "0." + zeros(37) + "1" + zeros(37) + "1"},
        {"1" + zeros(38), "3", 2, std::string(38, '3') + ".33"},
        {"1", "3", kDecimalScaleLimit, "0." + std::string(kDecimalScaleLimit, '3')},
        {"1e" + std::to_string(kDecimalScaleLimit), "1", 0, "1" + zeros(kDecimalScaleLimit)},
        {"1e-" + std::to_string(kDecimalScaleLimit), "1", kDecimalScaleLimit,
         "0." + zeros(kDecimalScaleLimit - 1) + "1"},
    };
    // The trace names both operands in brackets, so whitespace in an operand stays visible.
    for (const DivCase& c : cases) {
        SCOPED_TRACE("[" + c.a + "] / [" + c.b + "] to " + std::to_string(c.decimals));
        EXPECT_EQ(DecimalDiv(c.a, c.b, c.decimals), c.expected);
    }
}

// ---- errors ----

struct DivErrorCase {
    std::string a;
    std::string b;
    int decimals;
    std::string message;
};

// Division reads its operands strictly, unlike add: "1a2", "x", "+5", "1e" and "1.2.3" are all
// rejected here. Zero in any spelling, decimals beyond plus or minus kDecimalScaleLimit, and
// exponents past that limit also fail. Every message is the prefix followed by "a/b" as given,
// trimmed and with a leading minus dropped (" -5.0 " shows as "5.0").
TEST(DecimalTest, DivErrors) {
    // The same prefix is matched again, with rfind at position 0, in DivMatchesTruncatedRational.
    const std::string fault = "传入的除法参数无效:";
    const DivErrorCase cases[] = {
        {"5", "0", 2, fault + "5/0"},
        {" -5.0 ", " -0.00 ", 2, fault + "5.0/0.00"},
        {"5", "-0", 0, fault + "5/0"},
        {"0", "0", 0, fault + "0/0"},
        {"5", "", 2, fault + "5/"},
        {"", "", 2, fault + "/"},
        {"1a2", "1", 0, fault + "1a2/1"},
        {"1", "x", 0, fault + "1/x"},
        {"0", "abc", 0, fault + "0/abc"},
        {"1.2.3", "1", 0, fault + "1.2.3/1"},
        {"+5", "1", 0, fault + "+5/1"},
        {"1e", "1", 0, fault + "1e/1"},
        {"1", "3", kDecimalScaleLimit + 1, fault + "1/3"},
        {"1", "3", 2000000000, fault + "1/3"},
        {"1", "3", -2000000000, fault + "1/3"},
        {"-1e999999999", "3", 2, fault + "1e999999999/3"},
        {"1", "1E-" + std::to_string(kDecimalScaleLimit + 1), 2,
         fault + "1/1E-" + std::to_string(kDecimalScaleLimit + 1)},
    };
    for (const DivErrorCase& c : cases) {
        SCOPED_TRACE("[" + c.a + "] / [" + c.b + "] to " + std::to_string(c.decimals));
        EXPECT_EQ(thrownText<DecimalDivisionError>([&] { DecimalDiv(c.a, c.b, c.decimals); }),
                  c.message);
    }
}

struct RangeErrorCase {
    const char* name;
    BinaryOp op;
    std::string a;
    std::string b;
    std::string message;
};

// An exponent that pushes a value past kDecimalScaleLimit raises DecimalRangeError. The message
// names the failing operand trimmed, but with its sign kept ("  -1E999999999 " shows as
// "-1E999999999"), unlike the division messages. Multiplying such an operand by "0" still fails,
// so the check happens before any arithmetic.
TEST(DecimalTest, RangeErrors) {
    const std::string fault = "数值超出范围:";
    // One past the limit, the smallest exponent magnitude that must be refused.
    const std::string justPast = std::to_string(kDecimalScaleLimit + 1);
    const RangeErrorCase cases[] = {
        {"add", DecimalAdd, "1e999999999", "1", fault + "1e999999999"},
        {"add", DecimalAdd, "1", "  -1E999999999 ", fault + "-1E999999999"},
        {"sub", DecimalSub, "2.5e-99999999999999999999", "1", fault + "2.5e-99999999999999999999"},
        {"mul", DecimalMul, "1", "1e" + justPast, fault + "1e" + justPast},
        {"mul", DecimalMul, "1e-" + justPast, "0", fault + "1e-" + justPast},
    };
    for (const RangeErrorCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " [" + c.a + "] [" + c.b + "]");
        EXPECT_EQ(thrownText<DecimalRangeError>([&] { c.op(c.a, c.b); }), c.message);
    }
}

// ---- reference check against GMP rationals ----

// Base 10 given explicitly: GMP's default reads a leading 0 as octal.
mpz_class decimalInteger(const std::string& digits) {
    // An empty digit string means zero here, but it is not a valid GMP number text, so it is
    // mapped to 0 before mpz_class parses anything.
    return digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
}

// Exact for any n, since the power is computed in arbitrary precision.
mpz_class powerOfTen(unsigned long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// An operand text and the exact value it stands for, built from the same pieces.
struct Operand {
    std::string text;
    mpq_class value;
};

// The generator is deterministic in its seed, so every run and both property tests that call
// generatedPairs see the same operands.
class OperandGenerator {
public:
    explicit OperandGenerator(std::uint64_t seed) : m_random(seed) {}

    // Text and exact value come from one digit string. For digits "1234", fraction 2 and exponent
    // -1, the text is like "-12.34e-1" with value -1234/10^3. With no digits and no exponent the
    // text is "", "-" or ".", each of which reads as zero.
    Operand next() {
        // Up to 38 digits, the width the fixed 38-digit cases above also exercise.
        const int total = pick(0, 38);
        const int fraction = pick(0, total);
        std::string digits;
        for (int i = 0; i < total; ++i) digits += static_cast<char>('0' + pick(0, 9));
        std::string whole = digits.substr(0, total - fraction);
        const std::string tail = digits.substr(total - fraction);
        // A pick of 0 out of 0..3, so about one operand in four is negative.
        const bool negative = pick(0, 3) == 0;
        // About one operand in six gets an exponent, drawn from -40..40; a drawn 0 simply writes
        // no exponent.
        const int exponent = pick(0, 5) == 0 ? pick(-40, 40) : 0;
        if (exponent != 0 && digits.empty()) whole = "0";  // an exponent needs a mantissa digit

        std::string text = negative ? "-" : "";
        text += whole;
        // A point is written whenever there are fraction digits. About one time in five it is also
        // written with an empty tail, which produces the "5." and "." spellings.
        if (!tail.empty() || pick(0, 4) == 0) text += "." + tail;
        if (exponent != 0) text += (pick(0, 1) ? "e" : "E") + std::to_string(exponent);
        // About one operand in five is padded with spaces, so the trimming path is tested on
        // random input too.
        if (pick(0, 4) == 0) text = "  " + text + " ";

        // Built from the full digit string, not from whole. The "0" put into whole for an empty
        // mantissa therefore never changes the value.
        mpq_class value(decimalInteger(digits), powerOfTen(fraction));
        if (exponent > 0) value *= powerOfTen(exponent);
        if (exponent < 0) value /= powerOfTen(-exponent);
        // An mpq_class built from a numerator and a denominator is not reduced. Canonicalizing
        // before the sign is applied keeps later arithmetic and the get_str comparison exact.
        value.canonicalize();
        if (negative) value = -value;
        return {text, value};
    }

    // Both bounds are inclusive. Every call draws from the same engine, so adding, removing or
    // reordering a pick call changes every later operand.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    std::mt19937_64 m_random;
};

// -?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?, and never "-0".
bool isNormalForm(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Only one leading minus is stripped, so "--1" keeps a "-" in body and fails the digit check.
    const std::string body = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    const size_t point = body.find('.');
    const std::string whole = body.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    // The whole part must be present, and may start with 0 only when it is exactly "0".
    if (whole.empty() || (whole[0] == '0' && whole.size() > 1)) return false;
    // A point must be followed by at least one digit, the last of which is not 0.
    if (point != std::string::npos && (fraction.empty() || fraction.back() == '0')) return false;
    for (const char c : whole + fraction) {
        if (!digit(c)) return false;
    }
    // "-0" passes every shape check above, so it is refused separately.
    return text != "-0";
}

// Reads a result that must be in normal form; fails the test otherwise.
mpq_class readNormalForm(const std::string& text) {
    // A malformed result records a non-fatal failure and yields 0, so the caller's EXPECT_EQ still
    // runs and the loop goes on.
    if (!isNormalForm(text)) {
        ADD_FAILURE() << "not in normal form: [" << text << "]";
        return 0;
    }
    const bool negative = text[0] == '-';
    const std::string body = text.substr(negative ? 1 : 0);
    const size_t point = body.find('.');
    const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    // Whole and fraction digits are joined, then divided by ten to the fraction length: "-12.05"
    // gives 1205/100, reduced to 241/20, then negated.
    mpq_class value(decimalInteger(body.substr(0, point) + fraction), powerOfTen(fraction.size()));
    value.canonicalize();
    return negative ? mpq_class(-value) : value;
}

// get_str writes the reduced "num/den", or a plain integer. Equal strings therefore mean equal
// values, and a mismatch prints both exactly.
std::string show(const mpq_class& q) { return q.get_str(); }

// A fixed seed, so any failure comes back on the next run with the same operands.
constexpr std::uint64_t kSeed = 20240611;

struct GeneratedPair {
    Operand a;
    Operand b;
    int decimals;
};

// Each pair draws a, then b, then decimals in -3..45, from one generator, so pair i is identical
// in every test that calls this.
std::vector<GeneratedPair> generatedPairs() {
    OperandGenerator generator(kSeed);
    std::vector<GeneratedPair> pairs;
    for (int i = 0; i < 3000; ++i) {
        Operand a = generator.next();
        Operand b = generator.next();
        pairs.push_back({a, b, generator.pick(-3, 45)});
    }
    return pairs;
}

// Each result must be in normal form and equal the exact rational sum, difference or product,
// which also checks that no result rounds.
TEST(DecimalTest, AddSubMulMatchRationals) {
    for (const GeneratedPair& p : generatedPairs()) {
        SCOPED_TRACE("[" + p.a.text + "] [" + p.b.text + "]");
        EXPECT_EQ(show(readNormalForm(DecimalAdd(p.a.text, p.b.text))),
                  show(p.a.value + p.b.value));
        EXPECT_EQ(show(readNormalForm(DecimalSub(p.a.text, p.b.text))),
                  show(p.a.value - p.b.value));
        EXPECT_EQ(show(readNormalForm(DecimalMul(p.a.text, p.b.text))),
                  show(p.a.value * p.b.value));
    }
}

// A zero divisor must throw a message that starts with the division prefix, and a zero dividend
// must give "0". Otherwise the quotient is scaled by 10^decimals and truncated, which is where the
// empty result for zero units comes from. For 2/3 to 2 decimals: 200/3 truncates to 66, so the
// expected value is 66/100 = 0.66. For 1234/1 to -1: 123.4 truncates to 123, giving 1230.
TEST(DecimalTest, DivMatchesTruncatedRational) {
    for (const GeneratedPair& p : generatedPairs()) {
        SCOPED_TRACE("[" + p.a.text + "] / [" + p.b.text + "] to " + std::to_string(p.decimals));
        if (p.b.value == 0) {
            EXPECT_EQ(thrownText<DecimalDivisionError>([&] {
                          DecimalDiv(p.a.text, p.b.text, p.decimals);
                      }).rfind("传入的除法参数无效:", 0),
                      0u);
            continue;
        }
        const std::string result = DecimalDiv(p.a.text, p.b.text, p.decimals);
        if (p.a.value == 0) {
            EXPECT_EQ(result, "0");
            continue;
        }
        // Units of the last kept decimal, truncated toward zero.
        mpq_class scaled = p.a.value / p.b.value;
        if (p.decimals >= 0) scaled *= powerOfTen(p.decimals);
        if (p.decimals < 0) scaled /= powerOfTen(-p.decimals);
        mpz_class units;
        // mpz_tdiv_q truncates toward zero, which matches DecimalDiv on negative quotients: -1/3
        // to 2 decimals is -33 units, where a floor would give -34.
        mpz_tdiv_q(units.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
        if (units == 0) {
            EXPECT_EQ(result, "");
            continue;
        }
        mpq_class expected(units);
        if (p.decimals >= 0) expected /= powerOfTen(p.decimals);
        if (p.decimals < 0) expected *= powerOfTen(-p.decimals);
        EXPECT_EQ(show(readNormalForm(result)), show(expected));
    }
}

TEST(DecimalTest, MulDigitMatchesIntegers) {
    // Seed kSeed + 1 gives a stream apart from the operand pairs. Digit strings of 0..40 digits
    // include leading zeros, which decimalInteger reads in base 10.
    OperandGenerator generator(kSeed + 1);
    for (int i = 0; i < 500; ++i) {
        std::string digits;
        const int length = generator.pick(0, 40);
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + generator.pick(0, 9));
        const int d = generator.pick(0, 9);
        SCOPED_TRACE(digits + " x " + std::to_string(d));
        const mpz_class product = decimalInteger(digits) * d;
        std::string expected = product.get_str();
        // Leading zeros are kept up to the length of the digit string.
        if (expected.size() < digits.size()) {
            expected.insert(0, digits.size() - expected.size(), '0');
        }
        // GMP prints the product of an empty string as "0", which the padding never removes, while
        // DecimalMulDigit returns "" for empty input.
        if (digits.empty()) expected = "";
        EXPECT_EQ(DecimalMulDigit(digits, d), expected);
    }
}

}  // namespace
