// The built-in text and number functions.
#include "interpreter/builtin_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/text_procs.h"
#include "interpreter/assign.h"
#include "interpreter/builtins.h"
#include "interpreter/decimal.h"
#include "interpreter/error.h"
#include "interpreter/vocabulary.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/text_codec.h"
#include "platform/rtl/ascii_case.h"

namespace {

constexpr const char* kRoundTypeError = "Round()函数传入的参数类型有误!";

// A null result keeps the type the function gives, so what it flows into sees that type.
void setNull(Tdata_rec* result, std::uint8_t type) {
    result->type_code = type;
    result->null_flag = 1;
}

void setChar(Tdata_rec* result, std::string text) {
    result->type_code = TypeCode::Char;
    result->text = std::move(text);
    result->null_flag = 0;
}

void setInteger(Tdata_rec* result, long double value) {
    result->type_code = TypeCode::Integer;
    result->number_value = value;
    result->null_flag = 0;
}

long double clampedToInt(long double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, static_cast<long double>(INT_MIN), static_cast<long double>(INT_MAX));
}

// The floor of an argument's number value, which integer and float arguments carry.
int flooredNumberOf(const Tdata_rec* value) {
    return static_cast<int>(clampedToInt(std::floor(value->number_value)));
}

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string withoutLeadingBlanks(std::string text) {
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isBlankOrControl));
    return text;
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isBlankOrControl).base(), text.end());
    return text;
}

std::string withoutBlanks(std::string text) {
    return withoutLeadingBlanks(withoutTrailingBlanks(std::move(text)));
}

// The display text of the first argument changed by a text function; null stays null.
void changeDisplayText(Tvar_rec* arguments, Tdata_rec* result, std::string (*change)(std::string)) {
    if (arguments->null_flag) return setNull(result, TypeCode::Char);
    AssignText(result, change(ValueToText(arguments)));
}

void takeCharacters(Tvar_rec* arguments, Tdata_rec* result,
                    std::string (*take)(std::string_view, int)) {
    if (arguments->null_flag) return setNull(result, TypeCode::Char);
    AssignText(result, take(ValueToText(arguments), WholeNumberOf(arguments->next)));
}

// The characters from a 1-based position (below 1 counts as 1), at most count of them.
std::string characterRange(std::string_view text, int start, int count) {
    if (count <= 0) return {};
    const std::size_t from =
        rtl::utf8Offset(text, static_cast<std::size_t>(std::max(start, 1) - 1));
    const std::string_view rest = text.substr(from);
    return std::string(rest.substr(0, rtl::utf8Offset(rest, static_cast<std::size_t>(count))));
}

// A byte above 127 is no UTF-8 text of its own: it stands for the character of that code.
std::string characterOfCode(int code) {
    const auto byte = static_cast<unsigned char>(code & 0xFF);
    if (byte < 0x80) return std::string(1, static_cast<char>(byte));
    return rtl::u32ToUtf8(std::u32string(1, static_cast<char32_t>(byte)));
}

void roundToWhole(Tvar_rec* arguments, Tdata_rec* result, long double (*toWhole)(long double)) {
    if (arguments->null_flag) return setNull(result, TypeCode::Integer);
    rtl::Extended number = 0;
    rtl::tryTextToFloat(ValueToText(arguments), number);
    setInteger(result, clampedToInt(toWhole(number)));
}

bool isNumberType(std::uint8_t type) {
    return type == TypeCode::Numeric || type == TypeCode::Float || type == TypeCode::Integer;
}

// Negative decimals round to tens, hundreds, ...: the digits of a whole number.
std::string roundedToUnits(const std::string& decimal, int decimals, bool round) {
    if (decimals < -kDecimalScaleLimit) return "0";
    const std::string zeros(static_cast<std::size_t>(-decimals), '0');
    const std::string units =
        ScaleNumeric(DecimalMul(decimal, "0." + zeros.substr(1) + "1"), 0, round);
    return units == "0" ? units : DecimalMul(units, "1" + zeros);
}

std::string roundedDigits(const std::string& decimal, int decimals, bool round) {
    if (decimals < 0) return roundedToUnits(decimal, decimals, round);
    return ScaleNumeric(decimal, decimals, round);
}

}  // namespace

void BuiltinIsnull(Tvar_rec* arguments, Tdata_rec* result) {
    AssignValue(result, arguments->null_flag ? arguments->next : arguments);
}

void BuiltinLeft(Tvar_rec* arguments, Tdata_rec* result) {
    takeCharacters(arguments, result, TakeLeft);
}

void BuiltinRight(Tvar_rec* arguments, Tdata_rec* result) {
    takeCharacters(arguments, result, TakeRight);
}

void BuiltinTrim(Tvar_rec* arguments, Tdata_rec* result) {
    changeDisplayText(arguments, result, withoutBlanks);
}

void BuiltinLtrim(Tvar_rec* arguments, Tdata_rec* result) {
    changeDisplayText(arguments, result, withoutLeadingBlanks);
}

void BuiltinRtrim(Tvar_rec* arguments, Tdata_rec* result) {
    changeDisplayText(arguments, result, withoutTrailingBlanks);
}

void BuiltinUpper(Tvar_rec* arguments, Tdata_rec* result) {
    changeDisplayText(arguments, result, rtl::upperAscii);  // ASCII letters only
}

void BuiltinLower(Tvar_rec* arguments, Tdata_rec* result) {
    changeDisplayText(arguments, result, rtl::lowerAscii);
}

void BuiltinSubstring(Tvar_rec* arguments, Tdata_rec* result) {
    if (arguments->null_flag) return setNull(result, TypeCode::Char);
    const int start = flooredNumberOf(ChainElement(arguments, 1));
    const int count = flooredNumberOf(ChainElement(arguments, 2));
    setChar(result, characterRange(arguments->text, start, count));
}

void BuiltinReplace(Tvar_rec* arguments, Tdata_rec* result) {
    if (arguments->null_flag) return setNull(result, TypeCode::Char);
    const Tvar_rec* oldText = ChainElement(arguments, 1);
    const Tvar_rec* newText = ChainElement(arguments, 2);
    setChar(result, ReplaceAllNoCase(oldText->text, newText->text, arguments->text));
}

void BuiltinLen(Tvar_rec* arguments, Tdata_rec* result) {
    if (arguments->null_flag) return setNull(result, TypeCode::Integer);
    setInteger(result, static_cast<long double>(rtl::utf8Length(arguments->text)));
}

// Bytes of the value's own text, whatever its type and null flag.
void BuiltinDatalength(Tvar_rec* arguments, Tdata_rec* result) {
    setInteger(result, static_cast<long double>(arguments->text.size()));
}

// No null test: a null argument has the empty text, which is found nowhere.
void BuiltinCharindex(Tvar_rec* arguments, Tdata_rec* result) {
    const Tvar_rec* text = ChainElement(arguments, 1);
    const Tvar_rec* start = ChainElement(arguments, 2);
    setInteger(result,
               WidePosFrom(arguments->text, text->text, start ? flooredNumberOf(start) : 0));
}

// A display text that is no whole number, null included, fails with the platform's message.
void BuiltinChar(Tvar_rec* arguments, Tdata_rec* result) {
    setChar(result, characterOfCode(rtl::textToInteger(ValueToText(arguments))));
}

// The second argument is a type word the parser made into a typed value.
void BuiltinCast(Tvar_rec* arguments, Tdata_rec* result) {
    const Tvar_rec* type = ChainElement(arguments, 1);
    result->type_code = type->type_code;
    result->length = type->length;
    result->scale = type->scale;
    AssignValue(result, arguments);
}

void BuiltinCeiling(Tvar_rec* arguments, Tdata_rec* result) {
    roundToWhole(arguments, result, [](long double x) { return std::ceil(x); });
}

void BuiltinFloor(Tvar_rec* arguments, Tdata_rec* result) {
    roundToWhole(arguments, result, [](long double x) { return std::floor(x); });
}

void BuiltinIsnumeric(Tvar_rec* arguments, Tdata_rec* result) {
    rtl::Extended number = 0;
    setInteger(result, rtl::tryTextToFloat(ValueToText(arguments), number) ? 1 : 0);
}

// A copy of the argument; a negative one loses its sign through its own text, so the value
// goes back through the argument's type (an exact numeric at its scale).
void BuiltinAbs(Tvar_rec* arguments, Tdata_rec* result) {
    static_cast<Tdata_rec&>(*result) = static_cast<const Tdata_rec&>(*arguments);
    result->next_element = nullptr;
    result->variable = nullptr;
    result->token_kind = TokenKind::Identifier;
    if (result->null_flag) return;
    const std::string text = ValueToText(arguments);
    if (text.starts_with('-')) AssignText(result, text.substr(1));
}

void BuiltinRound(Tvar_rec* arguments, Tdata_rec* result) {
    const int decimals = flooredNumberOf(ChainElement(arguments, 1));
    const Tvar_rec* mode = ChainElement(arguments, 2);
    if (arguments->null_flag) return setNull(result, TypeCode::Numeric);
    if (!isNumberType(arguments->type_code)) throw InterpreterError(kRoundTypeError);
    if (decimals > kDecimalScaleLimit)
        throw InterpreterError("Round()函数的小数位数不能超过" + std::to_string(kDecimalScaleLimit) +
                               "!");
    const bool round = !mode || mode->number_value == 0;
    const std::string decimal = arguments->type_code == TypeCode::Numeric
                                    ? ScaledToText(arguments->text, arguments->scale)
                                    : FiniteNumberText(arguments->number_value);
    result->type_code = TypeCode::Numeric;
    result->scale = std::max(decimals, 0);
    result->text = roundedDigits(decimal, decimals, round);
    result->null_flag = 0;
}

void BuiltinCursorStatus(Tvar_rec*, Tdata_rec* result) { setInteger(result, 0); }
