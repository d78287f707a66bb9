// AssignValue, AssignText, AssignField and the exact numeric conversions.
#include "interpreter/assign.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "foundation/date_procs.h"
#include "interpreter/decimal.h"
#include "interpreter/error.h"
#include "platform/fb/value.h"
#include "platform/rtl/date_format.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"

namespace {

constexpr const char* kBadArgument = "assign()函数:传入的参数无效!";
constexpr const char* kNotVariable = "assign()函数:不能对非变量赋值!";
constexpr const char* kIncompatible = "assign()函数:赋值类型不兼容!";
constexpr const char* kNoField = "assign()函数:来源字段为空!";
constexpr const char* kBadCopy = "传入的参数无效:copy_array";

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A char text loses its trailing blanks before it is read as anything but text.
std::string readableText(const Tdata_rec* value) {
    return value->type_code == TypeCode::Char ? withoutTrailingBlanks(value->text) : value->text;
}

// 10^scale as a decimal text; scales beyond what any declaration allows are refused.
std::string powerOfTen(int scale) {
    if (scale > kDecimalScaleLimit) throw InterpreterError(kIncompatible);
    return "1" + std::string(static_cast<std::size_t>(std::max(scale, 0)), '0');
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += (c == '\'') ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string listText(const Tdata_rec* list) {
    std::string out;
    for (const Tdata_rec* e = list->next_element; e; e = e->next_element)
        out += (out.empty() ? "" : ",") + quoted(ValueToText(e));
    return out;
}

// The text a text variable receives from a value of any type.
std::string textOf(const Tdata_rec* value) {
    switch (value->type_code) {
        case TypeCode::Char:
        case TypeCode::Varchar: return value->text;
        case TypeCode::Numeric: return ScaledToText(value->text, value->scale);
        case TypeCode::Float:
        case TypeCode::Integer: return NumberText(value->number_value);
        case TypeCode::Bool: return value->bool_value ? "true" : "false";
        case TypeCode::Datetime: return rtl::dateTimeToText(value->date_value);
        case TypeCode::Array: return listText(value);
        default: throw InterpreterError(kIncompatible);
    }
}

// The whole-number reading of a text. A whole number too large for the integer type fails
// as every integer overflow does, not with the reader's "not a valid integer".
long double integerOfText(const std::string& text) {
    int number = 0;
    if (rtl::tryTextToInteger(text, number)) return number;
    long long wide = 0;
    if (rtl::tryTextToInt64(text, wide)) return CheckedInteger(static_cast<long double>(wide));
    return rtl::textToInteger(text);
}

long double numberOf(const Tdata_rec* value, bool whole) {
    switch (value->type_code) {
        case TypeCode::Char:
        case TypeCode::Varchar:
            return whole ? integerOfText(readableText(value))
                         : rtl::textToFloat(readableText(value));
        case TypeCode::Numeric: {
            long double n = ScaledToFloat(value->text, value->scale);
            return whole ? std::floor(n) : n;
        }
        case TypeCode::Float:
        case TypeCode::Integer: return whole ? FloorNumber(value->number_value) : value->number_value;
        case TypeCode::Bool: return value->bool_value ? 1 : 0;
        case TypeCode::Datetime: return whole ? std::floor(value->date_value) : value->date_value;
        default: throw InterpreterError(kIncompatible);
    }
}

bool boolOf(const Tdata_rec* value) {
    switch (value->type_code) {
        case TypeCode::Char:
        case TypeCode::Varchar: {
            return rtl::sameAsciiNoCase(readableText(value), "true");
        }
        case TypeCode::Numeric: return value->text != "0";
        case TypeCode::Float:
        case TypeCode::Integer: return value->number_value != 0;
        case TypeCode::Bool: return value->bool_value != 0;
        case TypeCode::Datetime: return value->date_value != 0;
        default: throw InterpreterError(kIncompatible);
    }
}

long double dateOf(const Tdata_rec* value) {
    switch (value->type_code) {
        case TypeCode::Char:
        case TypeCode::Varchar: return ParseDateLoose(readableText(value));
        case TypeCode::Numeric: return ScaledToFloat(value->text, value->scale);
        case TypeCode::Float:
        case TypeCode::Integer: return value->number_value;
        case TypeCode::Datetime: return value->date_value;
        default: throw InterpreterError(kIncompatible);
    }
}

// "-"? digits, the form exact values are kept in.
bool isPlainDigits(const std::string& text) {
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The text a numeric variable takes, as the decimal routines read it: what a number literal
// accepts (blanks around, a sign, digits with at most one point, an exponent). They would
// count any other character as a zero digit, so anything else fails as the integer reader
// fails, naming the text. An empty text, or one of blanks only (an empty char column arrives
// padded), becomes empty, which they read as 0.
std::string numericTextOf(const std::string& text) {
    const std::string_view blanksCut = rtl::trimBlanks(text);
    if (blanksCut.empty()) return {};
    std::string_view number = rtl::floatSyntax(blanksCut);
    if (number.empty()) throw rtl::ConvertError("'" + text + "' is not a valid numeric value");
    if (number.front() == '+') number.remove_prefix(1);
    return std::string(number);
}

std::string exactOf(const Tdata_rec* value, int scale) {
    switch (value->type_code) {
        case TypeCode::Char:
        case TypeCode::Varchar: return ScaleNumeric(numericTextOf(readableText(value)), scale, true);
        case TypeCode::Numeric:
            // The same or a finer scale loses nothing: the digits only gain zeros.
            if (value->scale == scale) return value->text;
            if (value->scale < scale && scale - value->scale <= 18 && isPlainDigits(value->text))
                return value->text == "0" ? value->text
                                          : value->text + std::string(scale - value->scale, '0');
            return ScaleNumeric(ScaledToText(value->text, value->scale), scale, true);
        case TypeCode::Float:
        case TypeCode::Integer: return FloatToScaled(scale, value->number_value);
        case TypeCode::Bool: return value->bool_value ? powerOfTen(scale) : "0";
        case TypeCode::Datetime: {
            // The date's serial at the scale, half away from zero to a whole number.
            long double scaled = value->date_value * std::pow(10.0L, std::max(scale, 0));
            return ScaleNumeric(rtl::floatToText(std::round(scaled)), 0, true);
        }
        default: throw InterpreterError(kIncompatible);
    }
}

void checkTarget(const Tdata_rec* variable) {
    if (!variable) throw InterpreterError(kBadArgument);
    if (variable->token_kind != 23) throw InterpreterError(kNotVariable);
}

}  // namespace

void AssignValue(Tdata_rec* variable, const Tdata_rec* value) {
    if (!variable || !value) throw InterpreterError(kBadArgument);
    // A number into an integer variable, as every loop counter does: the general path's result
    // without its dispatch.
    if (variable->token_kind == 23 && variable->type_code == TypeCode::Integer &&
        !value->null_flag &&
        (value->type_code == TypeCode::Integer || value->type_code == TypeCode::Float)) {
        variable->number_value = CheckedInteger(FloorNumber(value->number_value));
        variable->null_flag = 0;
        return;
    }
    checkTarget(variable);
    if (variable->type_code == TypeCode::Var) {
        variable->type_code = value->type_code;
        variable->length = value->length;
        variable->scale = value->scale;
    }
    if (value->null_flag) {
        ClearData(variable, false);
        return;
    }
    switch (variable->type_code) {
        case TypeCode::Char: variable->text = textOf(value); break;
        case TypeCode::Varchar:
            variable->text = value->type_code == TypeCode::Char || value->type_code == TypeCode::Varchar
                                 ? withoutTrailingBlanks(value->text)
                                 : textOf(value);
            break;
        case TypeCode::Integer:
            variable->number_value = CheckedInteger(numberOf(value, true));
            break;
        case TypeCode::Float: variable->number_value = numberOf(value, false); break;
        case TypeCode::Bool: variable->bool_value = boolOf(value) ? 1 : 0; break;
        case TypeCode::Datetime:
            variable->date_value = CheckedDate(dateOf(value));
            break;
        case TypeCode::Numeric: variable->text = exactOf(value, variable->scale); break;
        case TypeCode::Array:
            if (value->type_code != TypeCode::Array) throw InterpreterError(kIncompatible);
            if (value != variable) {
                ClearData(variable, false);
                CopyList(value, variable);
            }
            break;
        default: throw InterpreterError(kIncompatible);
    }
    variable->null_flag = 0;
}

void AssignText(Tdata_rec* variable, const std::string& text) {
    checkTarget(variable);
    variable->null_flag = 0;
    if (variable->type_code == TypeCode::Var) variable->type_code = TypeCode::Char;
    switch (variable->type_code) {
        case TypeCode::Char: variable->text = text; break;
        case TypeCode::Varchar: variable->text = withoutTrailingBlanks(text); break;
        case TypeCode::Integer:
            variable->number_value = text.empty() ? 0 : integerOfText(text);
            break;
        case TypeCode::Float: variable->number_value = text.empty() ? 0 : rtl::textToFloat(text); break;
        case TypeCode::Bool: variable->bool_value = text == "true" ? 1 : 0; break;
        case TypeCode::Datetime:
            if (text.empty() || text == "0") {
                variable->date_value = 0;
                variable->null_flag = 1;
            } else {
                variable->date_value = ParseDateLoose(text);
            }
            break;
        case TypeCode::Numeric:
            variable->text =
                text.empty() ? "0" : ScaleNumeric(numericTextOf(text), variable->scale, true);
            break;
        default: throw InterpreterError(kIncompatible);
    }
}

void AssignField(Tdata_rec* variable, const fb::Value* field) {
    checkTarget(variable);
    if (!field) throw InterpreterError(kNoField);
    if (field->isNull()) {
        variable->text.clear();
        variable->number_value = 0;
        variable->date_value = 0;
        variable->null_flag = 1;
        return;
    }
    switch (field->kind()) {
        case fb::Value::Kind::Float: AssignText(variable, rtl::floatToText(field->real())); break;
        case fb::Value::Kind::Date:
        case fb::Value::Kind::Time:
        case fb::Value::Kind::DateTime:
            AssignText(variable, rtl::dateTimeToText(field->real()));
            break;
        // Lower case, so a true field read into a bool variable stays true.
        case fb::Value::Kind::Boolean: AssignText(variable, field->boolean() ? "true" : "false"); break;
        default: AssignText(variable, field->toText()); break;
    }
}

// What assigning the value to a char variable gives, without a variable made for it: every
// parameter of a statement is bound through here.
std::string ValueToText(const Tdata_rec* value) {
    if (!value || value->null_flag || value->type_code == TypeCode::Cursor) return {};
    return textOf(value);
}

void CopyList(const Tdata_rec* source, Tdata_rec* target) {
    if (!source || !target) throw InterpreterError(kBadCopy);
    Tdata_rec** tail = &target->next_element;
    while (*tail) tail = &(*tail)->next_element;
    for (const Tdata_rec* e = source->next_element; e; e = e->next_element) {
        Tdata_rec* copy = NewData();
        *copy = *e;
        copy->next_element = nullptr;
        *tail = copy;
        tail = &copy->next_element;
    }
}

namespace {

constexpr int kSmallScaleDigits = 18;

// A plain "-"? digits ["." digits] text of at most 18 digits at a scale of at most 18: its
// exact digits in machine arithmetic, the general result (the first dropped digit rounds, a
// zero has no sign); false leaves the text to the decimal routines.
bool scaleSmallDecimal(std::string_view text, int scale, bool round, std::string& out) {
    if (scale < 0 || scale > kSmallScaleDigits) return false;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()) ||
        whole.size() + fraction.size() > kSmallScaleDigits)
        return false;
    __int128 digits = 0;
    auto take = [&digits](std::string_view part) {
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            digits = digits * 10 + (c - '0');
        }
        return true;
    };
    const std::size_t kept = std::min(fraction.size(), static_cast<std::size_t>(scale));
    if (!take(whole) || !take(fraction.substr(0, kept))) return false;
    for (char c : fraction.substr(kept))
        if (c < '0' || c > '9') return false;
    for (std::size_t i = kept; i < static_cast<std::size_t>(scale); ++i) digits *= 10;
    if (round && kept < fraction.size() && fraction[kept] >= '5') ++digits;
    WriteInt128(negative ? -digits : digits, out);
    return true;
}

}  // namespace

std::string ScaleNumeric(const std::string& text, int scale, bool round) {
    std::string fast;
    if (scaleSmallDecimal(text, scale, round, fast)) return fast;
    return ScaleNumericByDecimals(text, scale, round);
}

std::string ScaleNumericByDecimals(const std::string& text, int scale, bool round) {
    std::string product = DecimalMul(text, powerOfTen(scale));
    std::size_t point = product.find('.');
    if (point == std::string::npos || point == 0) return product;
    std::string kept = product.substr(0, point);
    bool negative = kept[0] == '-';
    if (round && point + 1 < product.size() && product[point + 1] >= '5')
        kept = negative ? DecimalSub(kept, "1") : DecimalAdd(kept, "1");
    return kept == "-0" ? "0" : kept;
}

double ScaledToFloat(const std::string& digits, int scale) {
    return static_cast<double>(rtl::textToFloat(ScaledToText(digits, scale)));
}

std::string ScaledToText(const std::string& digits, int scale) {
    std::string text = DecimalDiv(digits, powerOfTen(scale), std::max(scale, 0));
    return text.empty() ? "0" : text;
}

std::string FloatToScaled(int scale, long double value) {
    return ScaleNumeric(FiniteNumberText(value), scale, true);
}

std::string FiniteNumberText(long double value) {
    if (!std::isfinite(value)) throw InterpreterError(kValueOutOfRange + rtl::floatToText(value));
    return NumberText(value);
}

std::string NumberText(long double value) {
    // NaN fails the first test, infinities the second.
    if (value != std::trunc(value) || !(std::fabs(value) < kWholeTextLimit))
        return rtl::floatToText(value);
    char digits[24];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    return std::string(digits, written.ptr);
}
