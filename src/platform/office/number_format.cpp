// Number format codes: parsing a code into sections of tokens and rendering values with them.
#include "platform/office/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "platform/office/kept_budget.h"
#include "platform/office/sheet_cell.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/text_trim.h"

namespace office {

namespace {

// ---- built-in codes ----------------------------------------------------------------------

// Ids 5-8, 14, 22 and 27-58 are the ones whose code depends on the program's language; these
// are the Chinese (PRC) codes.
std::string_view builtinCode(int id) {
    switch (id) {
        case 0:
            return kGeneralFormat;
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 5:
            return "\xC2\xA5#,##0;\xC2\xA5-#,##0";
        case 6:
            return "\xC2\xA5#,##0;[Red]\xC2\xA5-#,##0";
        case 7:
            return "\xC2\xA5#,##0.00;\xC2\xA5-#,##0.00";
        case 8:
            return "\xC2\xA5#,##0.00;[Red]\xC2\xA5-#,##0.00";
        case 9:
            return "0%";
        case 10:
            return "0.00%";
        case 11:
            return "0.00E+00";
        case 12:
            return "# ?/?";
        case 13:
            return "# ?\?/??";
        case 14:
            return "yyyy/m/d";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 18:
            return "h:mm AM/PM";
        case 19:
            return "h:mm:ss AM/PM";
        case 20:
            return "h:mm";
        case 21:
            return "h:mm:ss";
        case 22:
            return "yyyy/m/d h:mm";
        case 27:
        case 36:
        case 50:
        case 52:
        case 57:
            return "yyyy\"年\"m\"月\"";
        case 28:
        case 29:
        case 51:
        case 53:
        case 54:
        case 58:
            return "m\"月\"d\"日\"";
        case 30:
            return "m-d-yy";
        case 31:
            return "yyyy\"年\"m\"月\"d\"日\"";
        case 32:
            return "h\"时\"mm\"分\"";
        case 33:
            return "h\"时\"mm\"分\"ss\"秒\"";
        case 34:
        case 55:
            return "上午/下午h\"时\"mm\"分\"";
        case 35:
        case 56:
            return "上午/下午h\"时\"mm\"分\"ss\"秒\"";
        case 37:
            return "#,##0 ;(#,##0)";
        case 38:
            return "#,##0 ;[Red](#,##0)";
        case 39:
            return "#,##0.00;(#,##0.00)";
        case 40:
            return "#,##0.00;[Red](#,##0.00)";
        case 41:
            return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
        case 42:
            return "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
        case 43:
            return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
        case 44:
            return "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
        case 45:
            return "mm:ss";
        case 46:
            return "[h]:mm:ss";
        case 47:
            return "mm:ss.0";
        case 48:
            return "##0.0E+0";
        case 49:
            return "@";
        default:
            return {};
    }
}

// ---- tokens ------------------------------------------------------------------------------

enum class Tok : std::uint8_t {
    Literal,
    Digit,
    Point,
    Comma,
    Percent,
    Exponent,
    Slash,
    At,
    General,
    Year,
    Month,
    Day,
    Weekday,  // "aaa" and "aaaa", the Chinese weekday names: 一, 星期一
    Hour,
    Minute,
    Second,
    SubSecond,
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds
};

struct Token {
    Tok kind;
    std::string
        text;  // Literal: the text; Digit: '0', '#' or '?'; Exponent: "E+"...; AmPm: as written
    int count = 1;  // letters in a date run; digits of SubSecond
};

struct Condition {
    std::string op;
    double value = 0;
    bool matches(double v) const {
        if (op == "<") return v < value;
        if (op == "<=") return v <= value;
        if (op == ">") return v > value;
        if (op == ">=") return v >= value;
        if (op == "<>") return v != value;
        return v == value;
    }
};

struct Section {
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    bool isDate = false;
    bool hasText = false;        // an '@'
    bool unknown = false;        // a part this reader does not show as the spreadsheet does
    bool otherLanguage = false;  // a locale whose month and day names are not Chinese
};

std::size_t codePointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

std::string_view codePointAt(std::string_view s, std::size_t i) {
    return s.substr(i, std::min(codePointLength(static_cast<unsigned char>(s[i])), s.size() - i));
}

bool startsWithNoCase(std::string_view s, std::size_t i, std::string_view word) {
    return s.size() - i >= word.size() && rtl::sameAsciiNoCase(s.substr(i, word.size()), word);
}

std::vector<std::string_view> splitSections(std::string_view code) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    bool quoted = false;
    bool bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.substr(start));
    return sections;
}

bool allOf(std::string_view s, char lower) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [&](char c) { return rtl::asciiLower(c) == lower; });
}

// The colours a code may name, in English as files write them or in Chinese as some producers
// do; "Color1" to "Color56" pick from the palette.
bool isColour(std::string_view inner) {
    for (std::string_view name :
         {"Black", "Blue", "Cyan", "Green", "Magenta", "Red", "White", "Yellow", "黑色", "蓝色",
          "青色", "绿色", "洋红", "红色", "白色", "黄色"})
        if (rtl::sameAsciiNoCase(inner, name)) return true;
    for (std::string_view palette : {std::string_view("Color"), std::string_view("颜色")}) {
        if (inner.size() <= palette.size() ||
            !rtl::sameAsciiNoCase(inner.substr(0, palette.size()), palette))
            continue;
        int number = 0;
        const auto digits = inner.substr(palette.size());
        const auto end = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        return end.ptr == digits.data() + digits.size() && number >= 1 && number <= 56;
    }
    return false;
}

// The locale id after "[$...-": a language shows its own month and day names; the system's date
// formats (F800, F400), calendars and numeral systems (the bytes above the language) and ids
// that are no number are not shown as the spreadsheet shows them.
void readLocale(std::string_view id, Section& section) {
    unsigned value = 0;
    const auto end = std::from_chars(id.data(), id.data() + id.size(), value, 16);
    if (id.empty()) return;
    if (end.ec != std::errc() || end.ptr != id.data() + id.size() || value > 0xFFFF ||
        value == 0xF800 || value == 0xF400) {
        section.unknown = true;
        return;
    }
    constexpr unsigned kChinese = 0x04;  // the primary language of 804 (PRC) and 404 (Taiwan)
    if (value != 0 && (value & 0x3FF) != kChinese) section.otherLanguage = true;
}

// "=>" or "><" is no operator the sheet reads: its condition is not guessed.
bool isComparison(std::string_view op) {
    for (std::string_view known : {"<", "<=", ">", ">=", "<>", "="})
        if (op == known) return true;
    return false;
}

// The number a condition compares with, read after the blanks that may stand around it
// ("[> 100]") and a '+'; none at all compares with 0. A text that starts no number ("- 5"), or a
// number no double holds, makes no condition the sheet shows, rather than one with 0.
std::optional<double> conditionNumber(std::string_view text) {
    text = rtl::trimBlanks(text);
    if (text.empty()) return 0.0;
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// What a [...] holds: an elapsed-time token, a currency text with its locale, a condition, or a
// colour, which is not shown. Anything else ([DBNum1], [NatNum1], ...) is unknown.
void addBracket(std::string_view inner, Section& section) {
    if (allOf(inner, 'h'))
        return section.tokens.push_back({Tok::ElapsedHours, {}, static_cast<int>(inner.size())});
    if (allOf(inner, 'm'))
        return section.tokens.push_back({Tok::ElapsedMinutes, {}, static_cast<int>(inner.size())});
    if (allOf(inner, 's'))
        return section.tokens.push_back({Tok::ElapsedSeconds, {}, static_cast<int>(inner.size())});
    if (!inner.empty() && inner.front() == '$') {
        const std::size_t dash = inner.find('-');
        const auto currency =
            inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1);
        if (!currency.empty()) section.tokens.push_back({Tok::Literal, std::string(currency)});
        if (dash != std::string_view::npos) readLocale(inner.substr(dash + 1), section);
        return;
    }
    if (!inner.empty() && (inner.front() == '<' || inner.front() == '>' || inner.front() == '=')) {
        const std::size_t opLength = std::min(inner.find_first_not_of("<>="), inner.size());
        const auto op = inner.substr(0, opLength);
        const std::optional<double> number = conditionNumber(inner.substr(opLength));
        if (!number || !isComparison(op)) section.unknown = true;
        section.condition = Condition{std::string(op), number.value_or(0)};
        return;
    }
    if (!isColour(inner)) section.unknown = true;
}

// General as each language's spreadsheet names it; some producers write the name of theirs.
// "Generale" before "General", which it begins with.
constexpr std::array<std::string_view, 12> kGeneralNames = {
    "Generale", kGeneralFormat, "G/通用格式", "G/標準",   "G/표준",  "Standaard",
    "Standard", "Geral",        "Estándar",   "Основной", "Allmänt", "Yleinen"};

std::size_t runLength(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && rtl::asciiLower(s[i + n]) == rtl::asciiLower(s[i])) ++n;
    return n;
}

// One token at s[i]; returns the number of bytes it took.
std::size_t addToken(std::string_view s, std::size_t i, Section& section) {
    auto& tokens = section.tokens;
    const char c = s[i];
    const char lower = rtl::asciiLower(c);
    if (c == '"') {
        const std::size_t close = s.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? s.size() : close;
        tokens.push_back({Tok::Literal, std::string(s.substr(i + 1, end - i - 1))});
        return end - i + 1;
    }
    if (c == '\\' || c == '_' || c == '*') {
        if (i + 1 >= s.size()) return 1;
        const auto next = codePointAt(s, i + 1);
        if (c == '\\') tokens.push_back({Tok::Literal, std::string(next)});
        if (c == '_') tokens.push_back({Tok::Literal, " "});
        return 1 + next.size();  // '*' repeats its character to fill the column: nothing to show
    }
    if (c == '[') {
        const std::size_t close = s.find(']', i + 1);
        const std::size_t end = close == std::string_view::npos ? s.size() : close;
        addBracket(s.substr(i + 1, end - i - 1), section);
        return end - i + 1;
    }
    for (std::string_view name : kGeneralNames) {
        if (startsWithNoCase(s, i, name)) {
            tokens.push_back({Tok::General, {}});
            return name.size();
        }
    }
    for (std::string_view marker :
         {std::string_view("AM/PM"), std::string_view("A/P"), std::string_view("上午/下午")}) {
        if (startsWithNoCase(s, i, marker)) {
            tokens.push_back({Tok::AmPm, std::string(s.substr(i, marker.size()))});
            return marker.size();
        }
    }
    if (c == '0' || c == '#' || c == '?') {
        tokens.push_back({Tok::Digit, std::string(1, c)});
        return 1;
    }
    if (lower == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        tokens.push_back({Tok::Exponent, std::string(s.substr(i, 2))});
        return 2;
    }
    const std::size_t run = runLength(s, i);
    const int count = static_cast<int>(run);
    switch (lower) {
        case 'y':
        case 'e':
            tokens.push_back({Tok::Year, {}, lower == 'e' ? 4 : count});
            return run;
        case 'm':
            tokens.push_back({Tok::Month, {}, count});
            return run;
        case 'd':
            tokens.push_back({Tok::Day, {}, count});
            return run;
        case 'h':
            tokens.push_back({Tok::Hour, {}, count});
            return run;
        case 's':
            tokens.push_back({Tok::Second, {}, count});
            return run;
        case 'a':
            if (run < 3) break;
            tokens.push_back({Tok::Weekday, {}, count});
            return run;
        // Eras, Buddhist years and weekday names of other calendars.
        case 'g':
            section.unknown = true;
            break;
        case 'b':
            section.unknown = section.unknown || run > 1 ||
                              (i + 1 < s.size() && (s[i + 1] == '1' || s[i + 1] == '2'));
            break;
        default:
            break;
    }
    switch (c) {
        case '.':
            tokens.push_back({Tok::Point, "."});
            return 1;
        case ',':
            tokens.push_back({Tok::Comma, ","});
            return 1;
        case '%':
            tokens.push_back({Tok::Percent, "%"});
            return 1;
        case '/':
            tokens.push_back({Tok::Slash, "/"});
            return 1;
        case '@':
            tokens.push_back({Tok::At, "@"});
            section.hasText = true;
            return 1;
        default:
            break;
    }
    const auto text = codePointAt(s, i);
    tokens.push_back({Tok::Literal, std::string(text)});
    return text.size();
}

bool isDateToken(Tok kind) {
    switch (kind) {
        case Tok::Year:
        case Tok::Month:
        case Tok::Day:
        case Tok::Weekday:
        case Tok::Hour:
        case Tok::Minute:
        case Tok::Second:
        case Tok::AmPm:
        case Tok::ElapsedHours:
        case Tok::ElapsedMinutes:
        case Tok::ElapsedSeconds:
            return true;
        default:
            return false;
    }
}

// In a date section: "m" after an hour or before a second is minutes, and "." followed by
// zeros after seconds is a fraction of the second.
void resolveDateTokens(std::vector<Token>& tokens) {
    auto neighbour = [&](std::size_t i, int step) -> const Token* {
        for (auto j = static_cast<std::ptrdiff_t>(i) + step;
             j >= 0 && j < static_cast<std::ptrdiff_t>(tokens.size()); j += step) {
            if (isDateToken(tokens[static_cast<std::size_t>(j)].kind))
                return &tokens[static_cast<std::size_t>(j)];
        }
        return nullptr;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Tok::Month || tokens[i].count > 2) continue;
        const Token* before = neighbour(i, -1);
        const Token* after = neighbour(i, 1);
        if ((before && (before->kind == Tok::Hour || before->kind == Tok::ElapsedHours)) ||
            (after && (after->kind == Tok::Second || after->kind == Tok::ElapsedSeconds)))
            tokens[i].kind = Tok::Minute;
    }
    std::vector<Token> resolved;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Tok::Point && i + 1 < tokens.size() &&
            tokens[i + 1].kind == Tok::Digit && tokens[i + 1].text == "0") {
            int digits = 0;
            while (i + 1 < tokens.size() && tokens[i + 1].kind == Tok::Digit &&
                   tokens[i + 1].text == "0")
                ++digits, ++i;
            resolved.push_back({Tok::SubSecond, {}, std::min(digits, 3)});
            continue;
        }
        resolved.push_back(tokens[i]);
    }
    tokens = std::move(resolved);
}

bool namesMonthsOrDays(const std::vector<Token>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return ((t.kind == Tok::Month || t.kind == Tok::Day) && t.count > 2) ||
               t.kind == Tok::Weekday;
    });
}

Section parseSection(std::string_view text) {
    Section section;
    for (std::size_t i = 0; i < text.size();) i += addToken(text, i, section);
    section.isDate = std::any_of(section.tokens.begin(), section.tokens.end(),
                                 [](const Token& t) { return isDateToken(t.kind); });
    if (section.isDate) resolveDateTokens(section.tokens);
    if (section.otherLanguage && namesMonthsOrDays(section.tokens)) section.unknown = true;
    return section;
}

std::vector<Section> parseSections(std::string_view code) {
    std::vector<Section> sections;
    for (auto part : splitSections(code)) sections.push_back(parseSection(part));
    return sections;
}

// ---- decimal digits ------------------------------------------------------------------------

// The 15 significant digits a spreadsheet keeps of a positive finite value, and the decimal
// exponent of the first. A subnormal double holds fewer than 15: its digits come from the
// shortest text that reads back to it, so 5e-324 shows as 5E-324, not as digits its bits lack.
struct Significand {
    std::string digits;  // exactly 15
    int exponent = 0;
};

Significand significand(double a) {
    char buf[64];
    const auto written =
        std::fpclassify(a) == FP_SUBNORMAL
            ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(written.ptr - buf));
    const auto e = text.find('e');
    Significand s;
    // "d.ddde+xx", or "de-xx" for a shortest text of one digit.
    s.digits = std::string(1, text[0]) + std::string(e > 2 ? text.substr(2, e - 2) : "");
    s.digits.resize(15, '0');
    const char* expStart = text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0);
    std::from_chars(expStart, text.data() + text.size(), s.exponent);
    return s;
}

// round(a * 10^(decimals - shift)) as decimal digits, half away from zero, taken from the
// value's 15 significant digits as a spreadsheet keeps them (2.675 shows "2.68" with two
// decimals). The shift stands for a division by 10^shift that no double could hold.
std::string scaledDigits(double a, int decimals, int shift = 0) {
    if (a == 0 || !std::isfinite(a)) return "0";
    const Significand s = significand(a);
    const std::string& digits = s.digits;
    const long keep = static_cast<long>(s.exponent) - shift + 1 + decimals;
    if (keep < 0) return "0";
    if (keep == 0) return digits[0] >= '5' ? "1" : "0";
    if (keep >= 15) return digits + std::string(static_cast<std::size_t>(keep - 15), '0');
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    return kept;
}

struct FixedDigits {
    std::string integer;   // no leading zeros; "" for values below 1
    std::string fraction;  // exactly `decimals` digits
};

// The digits of a / 10^shift.
FixedDigits fixedDigits(double a, int decimals, int shift = 0) {
    std::string digits = scaledDigits(a, decimals, shift);
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    FixedDigits result{digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)),
                       digits.substr(digits.size() - static_cast<std::size_t>(decimals))};
    const auto first = result.integer.find_first_not_of('0');
    result.integer = first == std::string::npos ? "" : result.integer.substr(first);
    return result;
}

std::string withoutTrailingZeros(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string fixedText(double a, int decimals, int shift = 0) {
    const FixedDigits d = fixedDigits(a, decimals, shift);
    std::string text = d.integer.empty() ? "0" : d.integer;
    if (decimals > 0) text += "." + d.fraction;
    return text;
}

int decimalExponent(double a) { return significand(a).exponent; }

std::string scientificGeneral(double a) {
    int exponent = decimalExponent(a);
    const int expDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int decimals = 7 - expDigits;  // d.ddddd + "E+" + exponent fill 11 characters
    std::string text = fixedText(a, decimals, exponent);
    if (text.rfind("10", 0) == 0) {  // rounding carried into a new digit
        ++exponent;
        text = fixedText(a, decimals, exponent);
    }
    std::string exp = std::to_string(std::abs(exponent));
    if (exp.size() < 2) exp.insert(0, "0");
    return withoutTrailingZeros(text) + (exponent < 0 ? "E-" : "E+") + exp;
}

}  // namespace

// ---- General -----------------------------------------------------------------------------

std::string GeneralNumberText(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    if (value == 0) return "0";
    const double a = std::fabs(value);
    const std::string sign = value < 0 ? "-" : "";
    const int exponent = decimalExponent(a);
    constexpr std::size_t kWidth = 11;
    if (exponent >= -4 && exponent <= 10) {
        const int decimals = exponent >= 0 ? std::max(0, 9 - exponent) : 9;
        const std::string text = withoutTrailingZeros(fixedText(a, decimals));
        if (text.size() <= kWidth && text != "0") return sign + text;
    }
    return sign + scientificGeneral(a);
}

std::string BuiltinNumberFormat(int id) { return std::string(builtinCode(id)); }

bool IsDateFormat(std::string_view code) { return NumberFormat(std::string(code)).isDate(); }

namespace {

// ---- numbers -----------------------------------------------------------------------------

struct NumberShape {
    std::size_t point;     // index of the Point token, or the end of the mantissa
    std::size_t exponent;  // index of the Exponent token, or tokens.size()
    int decimals = 0;
    int percents = 0;
    std::size_t lastDecimal = 0;  // index of the last fraction placeholder, or the point
    int scaling = 0;  // commas after the last integer or fraction digit: each divides by 1000
    bool grouping = false;
};

NumberShape shapeOf(const std::vector<Token>& tokens) {
    NumberShape shape{tokens.size(), tokens.size()};
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Tok::Exponent && shape.exponent == tokens.size()) shape.exponent = i;
        if (tokens[i].kind == Tok::Point && shape.point == tokens.size() && i < shape.exponent)
            shape.point = i;
        if (tokens[i].kind == Tok::Percent) ++shape.percents;
    }
    if (shape.point > shape.exponent) shape.point = shape.exponent;
    shape.lastDecimal = shape.point;
    for (std::size_t i = shape.point; i < shape.exponent; ++i) {
        if (tokens[i].kind != Tok::Digit) continue;
        ++shape.decimals;
        shape.lastDecimal = i;
    }
    // "0.0,," shows millions: commas after the last decimal scale as after the last digit.
    for (std::size_t i = shape.lastDecimal + 1; i < shape.exponent; ++i)
        if (tokens[i].kind == Tok::Comma) ++shape.scaling;
    std::size_t lastDigit = tokens.size();
    for (std::size_t i = 0; i < shape.point; ++i)
        if (tokens[i].kind == Tok::Digit) lastDigit = i;
    for (std::size_t i = 0; i < shape.point && lastDigit != tokens.size(); ++i) {
        if (tokens[i].kind != Tok::Comma) continue;
        if (i < lastDigit)
            shape.grouping = true;
        else
            ++shape.scaling;
    }
    return shape;
}

std::string grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

char padFor(const std::string& placeholder) {
    return placeholder == "0" ? '0' : placeholder == "?" ? ' ' : '\0';
}

// The integer digits spread over the placeholders from the right; the leftmost takes what is
// left over. Literals between placeholders stay where they are, except with grouping, where
// the digits are written as one run at the first placeholder.
std::vector<std::string> integerTexts(const std::vector<Token>& tokens, std::size_t end,
                                      std::string digits, bool grouping) {
    std::vector<std::string> out(end);
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < end; ++i)
        if (tokens[i].kind == Tok::Digit) places.push_back(i);
    if (places.empty()) return out;
    std::string run;
    for (auto p = places.rbegin(); p != places.rend(); ++p) {
        std::string piece;
        if (!digits.empty()) {
            piece = digits.back();
            digits.pop_back();
        } else if (const char pad = padFor(tokens[*p].text)) {
            piece = pad;
        }
        if (*p == places.front()) piece = digits + piece;
        if (grouping)
            run = piece + run;
        else
            out[*p] = piece;
    }
    if (grouping) {
        const auto first = run.find_first_not_of(' ');
        const std::string pad = first == std::string::npos ? run : run.substr(0, first);
        out[places.front()] = pad + grouped(run.substr(pad.size()));
    }
    return out;
}

// The fraction digits fill the placeholders from the left; trailing zeros vanish under '#'
// and become spaces under '?'.
std::vector<std::string> fractionTexts(const std::vector<Token>& tokens, const NumberShape& shape,
                                       const std::string& fraction) {
    std::vector<std::string> out(tokens.size());
    std::vector<std::size_t> places;
    for (std::size_t i = shape.point; i < shape.exponent; ++i)
        if (tokens[i].kind == Tok::Digit) places.push_back(i);
    std::size_t significant = fraction.find_last_not_of('0');
    significant = significant == std::string::npos ? 0 : significant + 1;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const std::string& placeholder = tokens[places[k]].text;
        if (k < significant || placeholder == "0")
            out[places[k]] = std::string(1, fraction[k]);
        else if (placeholder == "?")
            out[places[k]] = " ";
    }
    return out;
}

std::string exponentText(const std::vector<Token>& tokens, std::size_t from, int exponent) {
    int minDigits = 0;
    for (std::size_t i = from + 1; i < tokens.size(); ++i)
        if (tokens[i].kind == Tok::Digit) ++minDigits;
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < static_cast<std::size_t>(minDigits))
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    const char mark = tokens[from].text[0];
    std::string sign = exponent < 0 ? "-" : tokens[from].text[1] == '+' ? "+" : "";
    return std::string(1, mark) + sign + digits;
}

// The exponent and mantissa of a scientific code: with k integer placeholders the mantissa
// has k digits, or with a '#' among them the exponent is a multiple of k (engineering).
std::pair<double, int> scientificParts(double a, const std::vector<Token>& tokens,
                                       const NumberShape& shape) {
    int places = 0;
    bool hash = false;
    for (std::size_t i = 0; i < shape.point; ++i) {
        if (tokens[i].kind != Tok::Digit) continue;
        ++places;
        hash = hash || tokens[i].text == "#";
    }
    places = std::max(places, 1);
    if (a == 0) return {0, 0};
    auto exponentFor = [&](int e) {
        if (!hash) return e - (places - 1);
        return static_cast<int>(std::floor(static_cast<double>(e) / places)) * places;
    };
    int exponent = exponentFor(decimalExponent(a));
    const FixedDigits m = fixedDigits(a, shape.decimals, exponent);
    if (static_cast<int>(m.integer.size()) > places)
        exponent += hash ? places : 1;  // rounding carried
    return {a / std::pow(10.0, exponent), exponent};
}

std::string renderNumber(double a, const std::vector<Token>& tokens) {
    const NumberShape shape = shapeOf(tokens);
    a = a * std::pow(100.0, shape.percents) / std::pow(1000.0, shape.scaling);
    if (!std::isfinite(a)) return "#NUM!";  // a percent past the largest double
    int exponent = 0;
    const bool scientific = shape.exponent < tokens.size();
    const double unscaled = a;
    if (scientific) std::tie(a, exponent) = scientificParts(a, tokens, shape);
    const FixedDigits digits = fixedDigits(unscaled, shape.decimals, exponent);
    const auto integer = integerTexts(tokens, shape.point, digits.integer, shape.grouping);
    const auto fraction = fractionTexts(tokens, shape, digits.fraction);
    const bool integerPlaces =
        std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(shape.point),
                    [](const Token& t) { return t.kind == Tok::Digit; });
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (scientific && i > shape.exponent) {
            if (t.kind == Tok::Literal) out += t.text;
            continue;
        }
        switch (t.kind) {
            case Tok::Digit:
                out += i < shape.point ? integer[i] : fraction[i];
                break;
            case Tok::Exponent:
                out += exponentText(tokens, i, exponent);
                break;
            case Tok::Comma:
                if (i > shape.point && i < shape.lastDecimal) out += ',';
                break;
            case Tok::Point:
                // Without a placeholder before the point the whole part still shows, as digits
                // beyond the placeholders do: ".00" shows 12.5 as 12.50; a zero one is left out.
                if (i == shape.point && !integerPlaces) out += digits.integer;
                out += t.text;
                break;
            case Tok::General:
                out += GeneralNumberText(a);
                break;
            case Tok::At:
                break;
            default:
                out += t.text;
                break;
        }
    }
    return out;
}

// ---- fractions ---------------------------------------------------------------------------

// The fraction n/d in [0, 1] closest to `fraction` with d <= maxDenominator, the smaller d on a
// tie: the last convergent of its continued fraction that fits, or the semiconvergent between
// it and the next one. A few dozen steps whatever the number of denominator digits.
std::pair<long long, long long> closestFraction(double fraction, long long maxDenominator) {
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;  // the two convergents before the next
    double rest = fraction;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(rest);
        if (q1 != 0 && whole > static_cast<double>((maxDenominator - q0) / q1)) {
            const long long k = (maxDenominator - q0) / q1;
            const long long p = k * p1 + p0, q = k * q1 + q0;
            const auto error = [&](long long n, long long d) {
                return std::fabs(fraction - static_cast<double>(n) / static_cast<double>(d));
            };
            const double semi = error(p, q);
            const double last = error(p1, q1);
            return semi < last - 1e-12 ? std::pair{p, q} : std::pair{p1, q1};
        }
        const auto a = static_cast<long long>(whole);
        std::tie(p0, q0, p1, q1) = std::tuple{p1, q1, a * p1 + p0, a * q1 + q0};
        const double left = rest - whole;
        // Closer than the display can tell: a larger denominator would show no better.
        if (left < 1e-12 ||
            std::fabs(fraction - static_cast<double>(p1) / static_cast<double>(q1)) < 1e-12)
            break;
        rest = 1 / left;
    }
    return {p1, q1};
}

// Denominators of more digits than a double holds show nothing more.
constexpr int kMaxFractionDigits = 15;
constexpr double kWholeFractionLimit = 1e15;

bool isFractionCode(const std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Tok::Slash && i > 0 && tokens[i - 1].kind == Tok::Digit) return true;
    return false;
}

struct Denominator {
    std::string fixed;    // the digits of a fixed denominator, or ""
    int places = 0;       // else the most digits a denominator may have
    std::size_t end = 0;  // the token after the denominator
};

// Digits after the slash are a denominator of their own, its zeros included ("?/100"); zeros
// alone, like '#' and '?', only say how many digits the denominator may have.
Denominator denominatorAfter(const std::vector<Token>& tokens, std::size_t slash) {
    Denominator d;
    for (d.end = slash + 1; d.end < tokens.size(); ++d.end) {
        const std::size_t i = d.end;
        if (tokens[i].kind == Tok::Digit && tokens[i].text == "0")
            d.fixed += '0';
        else if (tokens[i].kind == Tok::Digit)
            ++d.places;
        else if (tokens[i].kind == Tok::Literal &&
                 std::isdigit(static_cast<unsigned char>(tokens[i].text[0])))
            d.fixed += tokens[i].text;
        else
            break;
    }
    if (d.fixed.find_first_not_of('0') == std::string::npos) {
        d.places += static_cast<int>(d.fixed.size());
        d.fixed.clear();
    }
    return d;
}

// The number itself: the whole part, the numerator and the denominator.
std::string fractionDigits(double a, const std::vector<Token>& tokens, std::size_t slash,
                           const Denominator& given) {
    std::size_t numeratorStart = slash;
    while (numeratorStart > 0 && tokens[numeratorStart - 1].kind == Tok::Digit) --numeratorStart;
    const auto wholeTokens = std::span(tokens).first(numeratorStart);
    const bool hasWhole = std::any_of(wholeTokens.begin(), wholeTokens.end(),
                                      [](const Token& t) { return t.kind == Tok::Digit; });
    // A '0' in the whole part writes a zero whole as '0' does anywhere: "0 1/2".
    const bool zeroWhole = std::any_of(wholeTokens.begin(), wholeTokens.end(), [](const Token& t) {
        return t.kind == Tok::Digit && t.text == "0";
    });
    // Past 15 digits a double has no fraction left to show, and its whole part no longer fits
    // the integers used below: it shows as its digits.
    if (a >= kWholeFractionLimit) return scaledDigits(a, 0);
    const long long limit = static_cast<long long>(kWholeFractionLimit);
    long long whole = static_cast<long long>(std::floor(a));
    const double rest = a - static_cast<double>(whole);
    long long numerator = 0, denominator = 1;
    if (!given.fixed.empty()) {
        const std::string digits = given.fixed.substr(0, kMaxFractionDigits);
        denominator = std::max(1LL, std::atoll(digits.c_str()));
        numerator = std::llround(rest * static_cast<double>(denominator));
    } else {
        long long maxDenominator = 1;
        for (int k = 0; k < std::clamp(given.places, 1, kMaxFractionDigits); ++k)
            maxDenominator *= 10;
        std::tie(numerator, denominator) = closestFraction(rest, maxDenominator - 1);
    }
    // Without a whole part the numerator takes it; beyond what fits it shows as digits.
    if (!hasWhole) {
        if (whole > (limit - numerator) / denominator) return scaledDigits(a, 0);
        numerator += whole * denominator;
        whole = 0;
    }
    if (hasWhole && numerator == denominator) ++whole, numerator = 0;
    std::string out;
    if (hasWhole && (whole != 0 || numerator == 0 || zeroWhole)) out += std::to_string(whole);
    if (hasWhole) out += ' ';
    if (numerator == 0 && hasWhole) return whole == 0 ? "0" : std::to_string(whole);
    out += std::to_string(numerator) + "/" + std::to_string(denominator);
    return out;
}

std::string literalsOf(std::span<const Token> tokens) {
    std::string out;
    for (const Token& t : tokens)
        if (t.kind == Tok::Literal) out += t.text;
    return out;
}

// The literals before the first placeholder and after the denominator stand around the
// fraction: "(# ?/?)", "# ?/? in".
std::string renderFraction(double a, const std::vector<Token>& tokens) {
    // isFractionCode found a slash after a placeholder, so never one at the start.
    std::size_t slash = 1;
    while (tokens[slash].kind != Tok::Slash || tokens[slash - 1].kind != Tok::Digit) ++slash;
    const Denominator given = denominatorAfter(tokens, slash);
    const auto first = std::find_if(tokens.begin(), tokens.end(),
                                    [](const Token& t) { return t.kind == Tok::Digit; });
    return literalsOf(std::span(tokens.begin(), first)) + fractionDigits(a, tokens, slash, given) +
           literalsOf(std::span(tokens).subspan(given.end));
}

// ---- dates -------------------------------------------------------------------------------

constexpr std::array<std::string_view, 12> kShortMonths = {
    "1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"};
constexpr std::array<std::string_view, 12> kLongMonths = {"一月", "二月", "三月",   "四月",
                                                          "五月", "六月", "七月",   "八月",
                                                          "九月", "十月", "十一月", "十二月"};
constexpr std::array<std::string_view, 7> kShortDays = {"周日", "周一", "周二", "周三",
                                                        "周四", "周五", "周六"};
constexpr std::array<std::string_view, 7> kLongDays = {"星期日", "星期一", "星期二", "星期三",
                                                       "星期四", "星期五", "星期六"};

struct DateParts {
    int year = 0, month = 0, day = 0, weekday = 0;  // weekday 0 is Sunday
    int hour = 0, minute = 0, second = 0;
    long long milliseconds = 0;  // of the second, at the precision shown
    long long totalSeconds = 0;  // since day 0, for elapsed times
};

int subSecondDigits(const std::vector<Token>& tokens) {
    int digits = 0;
    for (const auto& t : tokens)
        if (t.kind == Tok::SubSecond) digits = std::max(digits, t.count);
    return digits;
}

// Times round to the precision the code shows, so 10:59:59.7 shows as 11:00:00 under "h:mm:ss".
DateParts datePartsOf(double serial, SheetDay sheetDay, int subDigits, int dayOffset) {
    long long day = static_cast<long long>(std::trunc(serial));
    const long long unitsPerSecond = subDigits == 0   ? 1
                                     : subDigits == 1 ? 10
                                     : subDigits == 2 ? 100
                                                      : 1000;
    long long units = std::llround(std::fabs(serial - static_cast<double>(day)) * 86400.0 *
                                   static_cast<double>(unitsPerSecond));
    const long long unitsPerDay = 86400 * unitsPerSecond;
    static const long long lastDay = static_cast<long long>(rtl::encodeDate(9999, 12, 31));
    // The calendar's last instant has no next day to round up to: it shows as its own second.
    if (units >= unitsPerDay && day == lastDay)
        units = unitsPerDay - 1;
    else if (units >= unitsPerDay)
        units -= unitsPerDay, ++day, sheetDay = SheetDay::Real;
    DateParts parts;
    rtl::decodeDate(static_cast<double>(day), parts.year, parts.month, parts.day);
    parts.weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);
    if (sheetDay == SheetDay::DayZero) parts.year = 1900, parts.month = 1, parts.day = 0;
    if (sheetDay == SheetDay::LeapDay)
        parts.year = 1900, parts.month = 2, parts.day = 29, parts.weekday = 3;
    const long long seconds = units / unitsPerSecond;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    parts.milliseconds = units % unitsPerSecond;
    parts.totalSeconds = (day - dayOffset) * 86400 + seconds;
    return parts;
}

std::string padded(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

std::string amPmText(const std::string& marker, int hour) {
    const bool pm = hour >= 12;
    if (marker == "上午/下午") return pm ? "下午" : "上午";
    if (marker.size() == 3) {  // A/P keeps the case written
        const char letter = pm ? marker[2] : marker[0];
        return std::string(1, letter);
    }
    return pm ? "PM" : "AM";
}

std::string dateToken(const Token& t, const DateParts& p, bool twelveHour,
                      const std::string& marker) {
    switch (t.kind) {
        case Tok::Year:
            return t.count <= 2 ? padded(p.year % 100, 2) : padded(p.year, 4);
        case Tok::Month:
            if (t.count <= 2) return padded(p.month, t.count);
            if (p.month < 1) return {};
            if (t.count == 3)
                return std::string(kShortMonths[static_cast<std::size_t>(p.month - 1)]);
            return std::string(kLongMonths[static_cast<std::size_t>(p.month - 1)]);
        case Tok::Day:
            if (t.count <= 2) return padded(p.day, t.count);
            return std::string(
                (t.count == 3 ? kShortDays : kLongDays)[static_cast<std::size_t>(p.weekday)]);
        case Tok::Weekday: {
            const std::string_view name = kLongDays[static_cast<std::size_t>(p.weekday)];
            // "aaa" shows the name without its 星期: one character, three bytes.
            return std::string(t.count == 3 ? name.substr(name.size() - 3) : name);
        }
        case Tok::Hour: {
            int hour = p.hour;
            if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
            return padded(hour, std::min(t.count, 2));
        }
        case Tok::Minute:
            return padded(p.minute, std::min(t.count, 2));
        case Tok::Second:
            return padded(p.second, std::min(t.count, 2));
        case Tok::SubSecond:
            return "." + padded(p.milliseconds, t.count);
        case Tok::AmPm:
            return amPmText(marker.empty() ? t.text : marker, p.hour);
        case Tok::ElapsedHours:
            return padded(p.totalSeconds / 3600, t.count);
        case Tok::ElapsedMinutes:
            return padded(p.totalSeconds / 60, t.count);
        case Tok::ElapsedSeconds:
            return padded(p.totalSeconds, t.count);
        default:
            return t.text;
    }
}

// A serial outside years 1 to 9999 is no date: the spreadsheet fills such a cell with '#'.
bool showsAsDate(double serial) {
    static const double first = rtl::encodeDate(1, 1, 1);
    static const double last = rtl::encodeDate(9999, 12, 31) + 1;
    return serial >= first && serial < last;
}

constexpr std::string_view kNoDateText = "########";

// `dayOffset` is the days the serial runs ahead of the sheet's own, which elapsed times count.
std::string renderDate(double serial, SheetDay sheetDay, const std::vector<Token>& tokens,
                       int dayOffset) {
    if (sheetDay == SheetDay::Negative || !showsAsDate(serial)) return std::string(kNoDateText);
    const DateParts parts = datePartsOf(serial, sheetDay, subSecondDigits(tokens), dayOffset);
    const bool twelveHour = std::any_of(tokens.begin(), tokens.end(),
                                        [](const Token& t) { return t.kind == Tok::AmPm; });
    std::string out;
    for (const auto& t : tokens) {
        if (t.kind == Tok::General || t.kind == Tok::At) continue;
        out += dateToken(t, parts, twelveHour, {});
    }
    return out;
}

bool showsDayIn(const Section& section) {
    return section.isDate &&
           std::any_of(section.tokens.begin(), section.tokens.end(), [](const Token& t) {
               return t.kind == Tok::Year || t.kind == Tok::Month || t.kind == Tok::Day ||
                      t.kind == Tok::Weekday;
           });
}

// Elapsed time ([h], [mm], [s]) and no day: a length of time rather than an instant.
bool isDurationSection(const Section& section) {
    return !showsDayIn(section) &&
           std::any_of(section.tokens.begin(), section.tokens.end(), [](const Token& t) {
               return t.kind == Tok::ElapsedHours || t.kind == Tok::ElapsedMinutes ||
                      t.kind == Tok::ElapsedSeconds;
           });
}

// ---- choosing a section ------------------------------------------------------------------

struct Chosen {
    const Section* section;
    bool minus;  // the value's sign is written by us, not by the section
};

// Positive numbers at, between and past the conditions' values: over the positives a set of
// conditions answers alike between two of its values, so these stand for all of them.
std::vector<double> positiveProbes(const std::vector<const Section*>& sections, std::size_t count) {
    std::vector<double> edges{0};
    for (std::size_t i = 0; i < count; ++i)
        if (sections[i]->condition && sections[i]->condition->value > 0)
            edges.push_back(sections[i]->condition->value);
    std::sort(edges.begin(), edges.end());
    std::vector<double> probes;
    for (std::size_t i = 1; i < edges.size(); ++i)
        probes.insert(probes.end(), {edges[i - 1] + (edges[i] - edges[i - 1]) / 2, edges[i]});
    probes.push_back(std::nextafter(edges.back(), std::numeric_limits<double>::infinity()));
    return probes;
}

// A section that the conditions leave no positive number writes the sign itself, as the
// default negative section does: the value shows without its own. `own` is false when the
// section took the value although its condition refused it (the last section left).
bool showsPositives(const std::vector<const Section*>& sections, std::size_t chosen, bool own) {
    const auto takes = [&](double probe) {
        for (std::size_t i = 0; i < chosen; ++i)
            if (sections[i]->condition && sections[i]->condition->matches(probe)) return false;
        return !own || !sections[chosen]->condition || sections[chosen]->condition->matches(probe);
    };
    const auto probes = positiveProbes(sections, chosen + 1);
    return std::any_of(probes.begin(), probes.end(), takes);
}

// The first of up to three sections whose condition the value meets; a second section without
// a condition takes every value the first refused, and the last one left takes the rest.
std::size_t conditionalSection(const std::vector<const Section*>& sections, double value) {
    for (std::size_t i = 0; i + 1 < sections.size(); ++i)
        if (!sections[i]->condition || sections[i]->condition->matches(value)) return i;
    return sections.size() - 1;
}

// The section a text shows through: the fourth, or a last one with an '@' ("0.00;@").
const Section* textSectionOf(const std::vector<Section>& sections) {
    if (sections.size() >= 4) return &sections[3];
    return sections.back().hasText ? &sections.back() : nullptr;
}

Chosen chooseSection(const std::vector<Section>& all, double value) {
    // A text section after the number's own is no negative or zero section.
    const Section* text = all.size() > 1 ? textSectionOf(all) : nullptr;
    std::vector<const Section*> numeric;
    for (const auto& s : all)
        if (numeric.size() < 3 && &s != text) numeric.push_back(&s);
    const bool negative = value < 0;
    if (numeric[0]->condition) {
        const std::size_t chosen = conditionalSection(numeric, value);
        const Section* section = numeric[chosen];
        const bool own = !section->condition || section->condition->matches(value);
        return {section, negative && showsPositives(numeric, chosen, own)};
    }
    if (numeric.size() == 1 || value > 0) return {numeric[0], negative};
    if (negative) return {numeric[1], false};
    return {numeric.size() > 2 ? numeric[2] : numeric[0], false};
}

// `signedTimes`: the 1904 date system shows a negative length of time with its sign, where the
// 1900 system has no day to show.
std::string formatNumberValue(const StoredCell& cell, const std::vector<Section>& sections,
                              int dayOffset, bool signedTimes = false) {
    const double value = cell.value.number;
    const Chosen chosen = chooseSection(sections, value);
    const auto& tokens = chosen.section->tokens;
    const double a = std::fabs(value);
    if (chosen.section->isDate && cell.day == SheetDay::Negative && signedTimes &&
        isDurationSection(*chosen.section)) {
        const std::string shown = renderDate(a, SheetDay::Real, tokens, dayOffset);
        return chosen.minus && shown != kNoDateText ? "-" + shown : shown;
    }
    if (chosen.section->isDate) return renderDate(value, cell.day, tokens, dayOffset);
    const bool placeholders = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return t.kind == Tok::Digit || t.kind == Tok::General;
    });
    if (!placeholders) {
        // Literals only show themselves; an '@' shows the number as General.
        std::string text;
        for (const auto& t : tokens)
            text += t.kind == Tok::At ? GeneralNumberText(chosen.minus ? value : a) : t.text;
        return text;
    }
    // Like the spreadsheet, a negative that rounds to zero keeps its sign ("-0").
    const std::string text =
        isFractionCode(tokens) ? renderFraction(a, tokens) : renderNumber(a, tokens);
    return (chosen.minus ? "-" : "") + text;
}

// A text section repeats its '@' and the text, which may be a cell's longest: the shown text is
// made only up to a cell's characters, so a million such cells cost what their texts do.
class BoundedText {
public:
    void append(std::string_view more) {
        if (m_full || more.empty()) return;
        // A character takes a byte at least: while the bytes fit, nothing needs counting.
        if (!m_counted && m_out.size() + more.size() <= kMaxCellChars) {
            m_out.append(more);
            return;
        }
        if (!m_counted) m_units = Utf16Units(m_out), m_counted = true;
        const std::size_t take = Utf16PrefixBytes(more, kMaxCellChars - m_units);
        m_out.append(more.substr(0, take));
        m_units += Utf16Units(more.substr(0, take));
        m_full = take < more.size();
    }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
    std::size_t m_units = 0;  // of m_out, once counted
    bool m_counted = false;
    bool m_full = false;
};

std::string formatText(const std::string& text, const std::vector<Section>& sections) {
    const Section* section = textSectionOf(sections);
    if (!section) return text.substr(0, CellTextBytes(text));
    BoundedText out;
    for (const auto& t : section->tokens) {
        if (t.kind == Tok::At) out.append(text);
        if (t.kind == Tok::Literal) out.append(t.text);
    }
    return out.take();
}

std::size_t keptBytesOf(const std::vector<Section>& sections) {
    std::size_t bytes = sections.capacity() * sizeof(Section) + kAllocationBytes;
    for (const Section& section : sections) {
        bytes += section.tokens.capacity() * sizeof(Token) + kAllocationBytes;
        for (const Token& t : section.tokens) bytes += StringBufferBytes(t.text.capacity());
    }
    return bytes;
}

}  // namespace

struct NumberFormat::Parsed {
    std::vector<Section> sections;
    bool faithful = true;
    bool general = false;
};

std::string DefaultDateFormat(double serial) { return DefaultDateNumberFormat(serial).code(); }

NumberFormat::NumberFormat(std::string code) : m_code(std::move(code)) {
    auto parsed = std::make_shared<Parsed>();
    parsed->sections = parseSections(m_code);
    parsed->faithful = std::none_of(parsed->sections.begin(), parsed->sections.end(),
                                    [](const Section& s) { return s.unknown; });
    // A code of one text section ("@", "@\"元\"") has nothing to show a number with.
    const Section& only = parsed->sections.front();
    parsed->general =
        m_code.empty() ||
        (parsed->sections.size() == 1 &&
         ((only.tokens.size() == 1 && only.tokens[0].kind == Tok::General) || only.hasText));
    m_parsed = std::move(parsed);
}

bool NumberFormat::isDate() const { return m_parsed->sections.front().isDate; }

bool NumberFormat::showsDay() const { return showsDayIn(m_parsed->sections.front()); }
bool NumberFormat::isDuration() const { return isDurationSection(m_parsed->sections.front()); }

bool NumberFormat::isGeneral() const { return m_parsed->general; }
bool NumberFormat::faithful() const { return m_parsed->faithful; }

std::size_t NumberFormat::keptBytes() const {
    return sizeof(Parsed) + kAllocationBytes + keptBytesOf(m_parsed->sections) +
           StringBufferBytes(m_code.capacity());
}

std::string NumberFormat::text(const StoredCell& cell, bool date1904) const {
    const CellValue& v = cell.value;
    if ((v.type == CellType::Number || v.type == CellType::DateTime) && !std::isfinite(v.number))
        return "#NUM!";
    const auto& sections = m_parsed->sections;
    switch (v.type) {
        case CellType::Empty:
            return {};
        case CellType::Boolean:
            return v.number != 0 ? "TRUE" : "FALSE";
        case CellType::Error:
        case CellType::Invalid:
        case CellType::InvalidBoolean:
            return v.text;
        case CellType::NoResult:
            return {};
        case CellType::Text:
            return formatText(v.text, sections);
        case CellType::DateTime: {
            const int dayOffset = SheetDayOffset(cell, date1904);
            // A date under a code that shows none (a date cell left in General) stays a date.
            if (!sections.front().isDate)
                return renderDate(
                    v.number, cell.day,
                    DefaultDateNumberFormat(v.number).m_parsed->sections.front().tokens, dayOffset);
            return CutCellText(formatNumberValue(cell, sections, dayOffset, date1904));
        }
        case CellType::Number:
            break;
    }
    if (isGeneral()) return GeneralNumberText(v.number);
    return CutCellText(formatNumberValue(cell, sections, 0));
}

const NumberFormat& DefaultDateNumberFormat(double serial) {
    static const NumberFormat time("h:mm:ss");
    static const NumberFormat date("yyyy/m/d");
    static const NumberFormat dateTime("yyyy/m/d h:mm:ss");
    if (std::trunc(serial) == 0) return time;
    return serial == std::trunc(serial) ? date : dateTime;
}

std::string FormatCellText(const StoredCell& cell, std::string_view code) {
    return NumberFormat(std::string(code)).text(cell);
}

}  // namespace office
