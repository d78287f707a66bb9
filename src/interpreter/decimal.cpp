// Exact decimal arithmetic: each operand is read once into a GMP integer and a scale, the
// result is computed exactly and written once in normal form.
#include "interpreter/decimal.h"

#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <array>
#include <cassert>
#include <cstring>
#include <string_view>

#include "platform/rtl/text_trim.h"

namespace {

// Digits gathered in a machine word before they reach the GMP integer: 10^19 - 1 still
// fits an unsigned long, so a short operand costs one store instead of one step per digit.
constexpr unsigned kChunkDigits = 19;
static_assert(sizeof(unsigned long) >= 8, "a chunk of 19 digits needs 64 bits");
constexpr std::array<unsigned long, kChunkDigits + 1> kPow10 = [] {
    std::array<unsigned long, kChunkDigits + 1> powers{};
    powers[0] = 1;
    for (unsigned i = 1; i <= kChunkDigits; ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

// The value coefficient / 10^scale. GMP integers have no negative zero, so "-0" and
// "-0.00" read as plain zero and no result can come out as "-0".
struct Decimal {
    mpz_class coefficient;
    long scale = 0;  // >= 0 once read
};

// Operands kept from call to call: the interpreter runs these on every arithmetic step,
// and reusing them keeps their GMP limbs instead of allocating them anew. No routine here
// calls another while it holds them.
struct Operands {
    Decimal a;
    Decimal b;
};

Operands& operands() {
    thread_local Operands kept;
    return kept;
}

enum class Reading { ok, malformed, outOfRange };

constexpr char kDivisionFault[] = "传入的除法参数无效:";
constexpr char kRangeFault[] = "数值超出范围:";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned digitValue(char c) { return isDigit(c) ? static_cast<unsigned>(c - '0') : 0; }

bool takeMinus(std::string_view& text) {
    if (text.empty() || text.front() != '-') return false;
    text.remove_prefix(1);
    return true;
}

void scaleUp(mpz_class& value, unsigned long digits) {
    if (digits <= kChunkDigits) {
        mpz_mul_ui(value.get_mpz_t(), value.get_mpz_t(), kPow10[digits]);
        return;
    }
    thread_local mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, digits);
    mpz_mul(value.get_mpz_t(), value.get_mpz_t(), power.get_mpz_t());
}

class DigitSink {
public:
    explicit DigitSink(mpz_class& target) : m_target(target) { m_target = 0u; }

    void push(unsigned digit) {
        m_chunk = m_chunk * 10 + digit;
        if (++m_count == kChunkDigits) flush();
    }

    void flush() {
        if (m_count == 0) return;
        const mpz_ptr target = m_target.get_mpz_t();
        mpz_mul_ui(target, target, kPow10[m_count]);
        mpz_add_ui(target, target, m_chunk);
        m_chunk = 0;
        m_count = 0;
    }

private:
    mpz_class& m_target;
    unsigned long m_chunk = 0;
    unsigned m_count = 0;
};

// plain := { digit | "." } with at most one point. Leniently, any other character counts
// as the digit 0 (a UTF-8 character once, not once per byte); strictly it is malformed.
Reading readPlain(std::string_view body, bool strict, Decimal& out) {
    DigitSink sink(out.coefficient);
    bool point = false;
    long scale = 0;
    for (const char c : body) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c)) {
            if (strict) return Reading::malformed;
            if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        }
        sink.push(digitValue(c));
        if (point) ++scale;
    }
    sink.flush();
    out.scale = scale;
    return Reading::ok;
}

// exponent form := mantissa ("e" | "E") ["+" | "-"] digit {digit}, where the mantissa is a
// plain text with at least one digit. The exponent saturates just past the limit, so
// "1e999999999" is caught without overflow.
bool matchExponentForm(std::string_view body, std::string_view& mantissa, long& exponent) {
    const size_t letter = body.find_first_of("eE");
    if (letter == std::string_view::npos) return false;
    mantissa = body.substr(0, letter);
    bool digit = false;
    bool point = false;
    for (const char c : mantissa) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    std::string_view power = body.substr(letter + 1);
    const bool negative = !power.empty() && power.front() == '-';
    if (!power.empty() && (power.front() == '+' || power.front() == '-')) power.remove_prefix(1);
    if (power.empty()) return false;
    long value = 0;
    for (const char c : power) {
        if (!isDigit(c)) return false;
        if (value <= kDecimalScaleLimit) value = value * 10 + (c - '0');
    }
    exponent = negative ? -value : value;
    return true;
}

// Reads a text whose blanks and sign are already taken off. An exponent form is expanded
// exactly: read as plain digits its letter would count as a zero digit (1E-7 as 1007).
Reading readDecimal(std::string_view body, bool negative, bool strict, Decimal& out) {
    std::string_view mantissa;
    long exponent = 0;
    if (matchExponentForm(body, mantissa, exponent)) {
        if (exponent > kDecimalScaleLimit || exponent < -kDecimalScaleLimit) {
            return Reading::outOfRange;
        }
        readPlain(mantissa, true, out);
        out.scale -= exponent;
        if (out.scale < 0) {
            scaleUp(out.coefficient, static_cast<unsigned long>(-out.scale));
            out.scale = 0;
        }
    } else if (readPlain(body, strict, out) == Reading::malformed) {
        return Reading::malformed;
    }
    if (negative) mpz_neg(out.coefficient.get_mpz_t(), out.coefficient.get_mpz_t());
    return Reading::ok;
}

// Operand of addition, subtraction and multiplication: malformed characters count as 0.
void readOperand(const std::string& text, Decimal& out) {
    std::string_view body = rtl::trimBlanks(text);
    const std::string_view shown = body;
    const bool negative = takeMinus(body);
    if (readDecimal(body, negative, false, out) == Reading::outOfRange) {
        throw DecimalRangeError(std::string(kRangeFault).append(shown));
    }
}

void alignScales(Decimal& a, Decimal& b) {
    if (a.scale < b.scale) {
        scaleUp(a.coefficient, static_cast<unsigned long>(b.scale - a.scale));
        a.scale = b.scale;
    } else if (b.scale < a.scale) {
        scaleUp(b.coefficient, static_cast<unsigned long>(a.scale - b.scale));
        b.scale = a.scale;
    }
}

// Normal form of value / 10^scale: no leading zeros but one before the point, no trailing
// fractional zeros or point, "0" for zero; a negative scale appends zeros.
std::string formatDecimal(const mpz_class& value, long scale) {
    if (sgn(value) == 0) return "0";
    // mpz_get_str needs room for the sign and the terminator; short values stay on the stack.
    char shortText[64];
    std::string longText;
    char* text = shortText;
    const size_t room = mpz_sizeinbase(value.get_mpz_t(), 10) + 2;
    if (room > sizeof shortText) {
        longText.resize(room);
        text = longText.data();
    }
    mpz_get_str(text, 10, value.get_mpz_t());
    const bool negative = text[0] == '-';
    const char* digits = text + (negative ? 1 : 0);
    size_t count = std::strlen(digits);

    std::string out;
    if (scale <= 0) {
        const size_t zeros = static_cast<size_t>(-scale);
        out.reserve(1 + count + zeros);
        if (negative) out += '-';
        out.append(digits, count).append(zeros, '0');
        return out;
    }
    size_t fraction = static_cast<size_t>(scale);
    // The value is not zero, so a non-zero digit stops this before count reaches 0.
    while (fraction > 0 && digits[count - 1] == '0') {
        --count;
        --fraction;
    }
    if (count > fraction) {
        const size_t whole = count - fraction;
        out.reserve(2 + count);
        if (negative) out += '-';
        out.append(digits, whole);
        if (fraction > 0) out.append(1, '.').append(digits + whole, fraction);
    } else {
        out.reserve(3 + fraction);
        if (negative) out += '-';
        out.append("0.").append(fraction - count, '0').append(digits, count);
    }
    return out;
}

}  // namespace

std::string TextBefore(const std::string& text, const std::string& separator) {
    const size_t at = text.find(separator);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string TextAfter(const std::string& text, const std::string& separator) {
    const size_t at = text.find(separator);
    return at == std::string::npos ? std::string() : text.substr(at + separator.size());
}

std::string DecimalNormalize(const std::string& text) {
    std::string_view rest = text;
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of('0')));
    const size_t point = rest.find('.');
    if (point == std::string_view::npos) return rest.empty() ? "0" : std::string(rest);
    const std::string_view whole = rest.substr(0, point);
    std::string_view fraction = rest.substr(point + 1);
    const size_t last = fraction.find_last_not_of('0');
    fraction = last == std::string_view::npos ? std::string_view() : fraction.substr(0, last + 1);
    if (fraction.empty()) return whole.empty() ? "0" : std::string(whole);
    std::string out;
    out.reserve(whole.size() + fraction.size() + 2);
    out.append(whole.empty() ? "0" : whole).append(1, '.').append(fraction);
    return out;
}

std::string DecimalAdd(const std::string& a, const std::string& b) {
    Operands& kept = operands();
    readOperand(a, kept.a);
    readOperand(b, kept.b);
    alignScales(kept.a, kept.b);
    mpz_add(kept.a.coefficient.get_mpz_t(), kept.a.coefficient.get_mpz_t(),
            kept.b.coefficient.get_mpz_t());
    return formatDecimal(kept.a.coefficient, kept.a.scale);
}

std::string DecimalSub(const std::string& a, const std::string& b) {
    Operands& kept = operands();
    readOperand(a, kept.a);
    readOperand(b, kept.b);
    alignScales(kept.a, kept.b);
    mpz_sub(kept.a.coefficient.get_mpz_t(), kept.a.coefficient.get_mpz_t(),
            kept.b.coefficient.get_mpz_t());
    return formatDecimal(kept.a.coefficient, kept.a.scale);
}

std::string DecimalMulDigit(const std::string& digits, int d) {
    assert(d >= 0 && d <= 9);
    const unsigned long factor = d > 0 ? static_cast<unsigned long>(d) : 0;
    std::string out(digits.size(), '0');
    unsigned long carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const unsigned long step = carry + digitValue(digits[i]) * factor;
        out[i] = static_cast<char>('0' + step % 10);
        carry = step / 10;
    }
    if (carry == 0) return out;
    return std::to_string(carry).append(out);
}

std::string DecimalMul(const std::string& a, const std::string& b) {
    Operands& kept = operands();
    readOperand(a, kept.a);
    readOperand(b, kept.b);
    mpz_mul(kept.a.coefficient.get_mpz_t(), kept.a.coefficient.get_mpz_t(),
            kept.b.coefficient.get_mpz_t());
    return formatDecimal(kept.a.coefficient, kept.a.scale + kept.b.scale);
}

int FractionDigits(const std::string& text) {
    const size_t point = text.find('.');
    if (point != std::string::npos) return static_cast<int>(text.size() - point - 1);
    const size_t last = text.find_last_not_of('0');
    return -static_cast<int>(last == std::string::npos ? text.size() : text.size() - last - 1);
}

std::string SignificantDigits(const std::string& text) {
    std::string digits = text;
    const size_t point = digits.find('.');
    if (point != std::string::npos) digits.erase(point, 1);
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {};
    digits.erase(digits.find_last_not_of('0') + 1);
    digits.erase(0, first);
    return digits;
}

// Computes the true truncated quotient directly, so a dividend with more decimals than the
// divisor plus the asked decimals keeps its digits (3.14159 / 1 to 2 decimals is 3.14).
std::string DecimalDiv(const std::string& a, const std::string& b, int decimals) {
    std::string_view dividend = rtl::trimBlanks(a);
    std::string_view divisor = rtl::trimBlanks(b);
    const bool dividendNegative = takeMinus(dividend);
    const bool divisorNegative = takeMinus(divisor);
    Operands& kept = operands();
    mpz_class& quotient = kept.a.coefficient;
    mpz_class& denominator = kept.b.coefficient;
    if (decimals > kDecimalScaleLimit || decimals < -kDecimalScaleLimit ||
        readDecimal(dividend, dividendNegative, true, kept.a) != Reading::ok ||
        readDecimal(divisor, divisorNegative, true, kept.b) != Reading::ok ||
        sgn(denominator) == 0) {
        throw DecimalDivisionError(
            std::string(kDivisionFault).append(dividend).append(1, '/').append(divisor));
    }
    if (sgn(quotient) == 0) return "0";
    // a / b * 10^decimals = (ca / 10^sa) / (cb / 10^sb) * 10^decimals
    //                     = ca * 10^(sb - sa + decimals) / cb
    const long shift = kept.b.scale - kept.a.scale + decimals;
    if (shift >= 0) {
        scaleUp(quotient, static_cast<unsigned long>(shift));
    } else {
        scaleUp(denominator, static_cast<unsigned long>(-shift));
    }
    mpz_tdiv_q(quotient.get_mpz_t(), quotient.get_mpz_t(), denominator.get_mpz_t());
    // Callers read the empty text as zero; it tells a truncated quotient from a zero dividend.
    if (sgn(quotient) == 0) return {};
    return formatDecimal(quotient, decimals);
}

void WriteInt128(__int128 value, std::string& out) {
    if (value >= INT64_MIN && value <= INT64_MAX) {  // the usual case, two digits a step
        char digits[24];
        const auto written =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
        out.assign(digits, written.ptr);
        return;
    }
    char digits[48];
    char* end = digits + sizeof digits;
    char* start = end;
    const bool negative = value < 0;
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
    // Digits beyond 64 bits first; the rest in 64-bit arithmetic, which is far cheaper.
    while (magnitude > UINT64_MAX) {
        *--start = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    std::uint64_t small = static_cast<std::uint64_t>(magnitude);
    do {
        *--start = static_cast<char>('0' + small % 10);
        small /= 10;
    } while (small);
    if (negative) *--start = '-';
    out.assign(start, end);
}
