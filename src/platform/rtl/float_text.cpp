// Float and integer texts the way the classic desktop run-time library writes and reads them.
#include "platform/rtl/float_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace rtl {

namespace {

constexpr int kPrecision = 15;
// The classic converter stores the scaled value as an 18-digit BCD integer
// and rounds that, so some values round differently than from the exact binary.
constexpr int kStoredDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Significant digits without trailing zeros, and the place of the decimal
// point: value = 0.digits * 10^point.
struct Decimal {
    std::string digits;
    int point;
};

Decimal roundedDigits(Extended magnitude) {
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, magnitude,
                                       std::chars_format::scientific, kStoredDigits - 1);
    // "d.ddddddddddddddddde+x"
    const std::string_view text(buf, static_cast<std::size_t>(written.ptr - buf));
    const std::size_t e = text.find('e');
    std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
    if (text[e + 1] == '-') exponent = -exponent;

    const bool roundUp = digits[kPrecision] >= '5';
    digits.resize(kPrecision);
    if (roundUp) {
        int i = kPrecision - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            digits = "1";
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent + 1};
}

std::string scientific(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
    const int exponent = d.point - 1;
    out += 'E';
    if (exponent < 0) out += '-';
    out += std::to_string(std::abs(exponent));
    return out;
}

std::string fixed(const Decimal& d) {
    if (d.point <= 0) return "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    const auto point = static_cast<std::size_t>(d.point);
    if (d.digits.size() <= point) return d.digits + std::string(point - d.digits.size(), '0');
    return d.digits.substr(0, point) + '.' + d.digits.substr(point);
}

std::size_t skipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// strtold follows LC_NUMERIC, which a Qt application sets from the environment.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Val's integer reading; the result is the low `bits` bits of the value,
// sign-extended.
bool readInteger(std::string_view text, int bits, long long& out) {
    std::size_t i = skipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    std::uint64_t value = 0;
    std::size_t digitsStart;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        digitsStart = ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        digitsStart = i += 2;
    } else {
        digitsStart = i;
        const std::uint64_t limit = (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
        for (; i < text.size() && isDigit(text[i]); ++i) {
            const auto digit = static_cast<std::uint64_t>(text[i] - '0');
            if (value > (limit - digit) / 10) return false;
            value = value * 10 + digit;
        }
        if (i == digitsStart || i != text.size()) return false;
        out = static_cast<long long>(negative ? 0 - value : value);
        return true;
    }
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        if (value > mask >> 4) return false;
        value = value << 4 | static_cast<std::uint64_t>(hexDigit(text[i]));
    }
    if (i == digitsStart || i != text.size()) return false;
    if (negative) value = (0 - value) & mask;
    // Sign-extend from the width's top bit (modular conversion since C++20).
    out = bits == 64 ? static_cast<long long>(value)
                     : static_cast<long long>(static_cast<std::int32_t>(value));
    return true;
}

[[noreturn]] void invalidInteger(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string_view floatSyntax(std::string_view text) {
    const std::size_t start = skipSpaces(text, 0);
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t intStart = i;
    i = skipDigits(text, i);
    std::size_t digits = i - intStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        i = skipDigits(text, i);
        digits += i - fracStart;
    }
    if (digits == 0) return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t expStart = i;
        i = skipDigits(text, i);
        if (i == expStart) return {};
    }
    const std::size_t end = i;
    if (skipSpaces(text, i) != text.size()) return {};
    return text.substr(start, end - start);
}

std::string shortestDoubleText(double value) {
    char buffer[64];
    // to_chars without a precision is the shortest round trip, independent of the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string floatToText(Extended value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    const Decimal d = roundedDigits(std::fabs(value));
    const std::string text = d.point > kPrecision || d.point < -3 ? scientific(d) : fixed(d);
    return value < 0 ? '-' + text : text;
}

bool tryTextToFloat(std::string_view text, Extended& out) {
    const std::string number(floatSyntax(text));
    if (number.empty()) return false;
    const Extended value = strtold_l(number.c_str(), nullptr, cLocale());
    if (std::isinf(value)) return false;
    out = value;
    return true;
}

Extended textToFloat(std::string_view text) {
    Extended value;
    if (!tryTextToFloat(text, value)) {
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return value;
}

bool tryTextToInteger(std::string_view text, int& out) {
    long long value;
    if (!readInteger(text, 32, value)) return false;
    out = static_cast<int>(value);
    return true;
}

bool tryTextToInt64(std::string_view text, long long& out) { return readInteger(text, 64, out); }

int textToInteger(std::string_view text) {
    int value;
    if (!tryTextToInteger(text, value)) invalidInteger(text);
    return value;
}

long long textToInt64(std::string_view text) {
    long long value;
    if (!tryTextToInt64(text, value)) invalidInteger(text);
    return value;
}

}  // namespace rtl
