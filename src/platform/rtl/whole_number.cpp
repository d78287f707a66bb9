// Reading a decimal number text as a whole number.
#include "platform/rtl/whole_number.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace rtl {

namespace {

// Far enough to move every digit of any text past the point, small enough to add safely.
constexpr long long kHugeExponent = 1'000'000'000;

// The exponent part after the digits ("", "e5", "E+5", "e-5"); nullopt when it is none.
std::optional<long long> exponentOf(std::string_view text) {
    if (text.empty()) return 0;
    if (text.front() != 'e' && text.front() != 'E') return std::nullopt;
    text.remove_prefix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    long long exponent = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), exponent);
    if (text.empty() || stop != text.data() + text.size()) return std::nullopt;
    if (error != std::errc()) return text.starts_with('-') ? -kHugeExponent : kHugeExponent;
    return std::clamp(exponent, -kHugeExponent, kHugeExponent);
}

}  // namespace

WholeNumber ReadWholeNumber(std::string_view text) {
    using Kind = WholeNumber::Kind;
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    std::string digits;
    std::optional<std::size_t> point;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            digits += text[at];
        else if (text[at] == '.' && !point)
            point = digits.size();
        else
            break;
    }
    const std::optional<long long> exponent = exponentOf(text.substr(at));
    if (digits.empty() || !exponent) return {};
    // How many of the digits stand before the point once the exponent has moved it.
    const long long whole = static_cast<long long>(point.value_or(digits.size())) + *exponent;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {Kind::Whole, 0};
    if (digits.find_first_not_of('0', static_cast<std::size_t>(std::max(0LL, whole))) !=
        std::string::npos)
        return {Kind::Fraction, 0};
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : INT64_MAX;
    std::uint64_t magnitude = 0;
    for (long long i = static_cast<long long>(first); i < whole; ++i) {
        const unsigned digit =
            i < static_cast<long long>(digits.size()) ? static_cast<unsigned>(digits[i] - '0') : 0;
        if (magnitude > (limit - digit) / 10) return {Kind::PastRange, 0};
        magnitude = magnitude * 10 + digit;
    }
    return {Kind::Whole, static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude)};
}

}  // namespace rtl
