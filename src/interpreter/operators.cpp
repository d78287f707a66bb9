// Arithmetic, concatenation, comparison, in, like, is, between, logic, comma and assignment.
#include "interpreter/operators.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/assign.h"
#include "interpreter/decimal.h"
#include "interpreter/error.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/ascii_case.h"

namespace {

enum Code : int {
    kMul = 0, kDiv = 1, kAdd = 2, kSub = 3, kGreaterEqual = 5, kLessEqual = 6, kNotEqual = 7,
    kEqual = 8, kGreater = 9, kLess = 10, kNotLike = 12, kNotIn = 13, kIsNot = 14, kLike = 15,
    kIn = 16, kIs = 17, kBetween = 18, kNot = 19, kAnd = 20, kOr = 21, kAssign = 22, kComma = 29,
};

constexpr std::uint8_t kLiteralKind = 26;

bool isText(const Tdata_rec* v) {
    return v->type_code == TypeCode::Char || v->type_code == TypeCode::Varchar;
}
bool isFloatOrInt(const Tdata_rec* v) {
    return v->type_code == TypeCode::Float || v->type_code == TypeCode::Integer;
}
bool isNumeric(const Tdata_rec* v) { return v->type_code == TypeCode::Numeric; }
bool isNumber(const Tdata_rec* v) { return isFloatOrInt(v) || isNumeric(v); }
bool isDate(const Tdata_rec* v) { return v->type_code == TypeCode::Datetime; }

std::string typePair(const Tdata_rec* left, const Tdata_rec* right) {
    return TypeName(left->type_code) + "/" + TypeName(right->type_code);
}

void requireOperands(const char* routine, const Tdata_rec* a, const Tdata_rec* b,
                     const Tdata_rec* result) {
    if (!a || !b || !result)
        throw InterpreterError(std::string(routine) + "()函数:传入的参数无效!");
}

void setNull(Tdata_rec* result) { result->null_flag = 1; }

// An integer result beyond the integer type fails here, before anything uses it.
void setNumber(Tdata_rec* result, long double value, bool isFloat) {
    result->type_code = isFloat ? TypeCode::Float : TypeCode::Integer;
    result->number_value = isFloat ? value : CheckedInteger(value);
    result->null_flag = 0;
    result->token_kind = kLiteralKind;
}

void setDate(Tdata_rec* result, long double value) {
    result->type_code = TypeCode::Datetime;
    result->date_value = CheckedDate(value);
    result->null_flag = 0;
    result->token_kind = kLiteralKind;
}

void setBool(Tdata_rec* result, bool value) {
    result->type_code = TypeCode::Bool;
    result->bool_value = value ? 1 : 0;
    result->null_flag = 0;
    result->token_kind = kLiteralKind;
}

// A number's value as a date or float operand: numerics through their exact text.
long double numberValue(const Tdata_rec* v) {
    return isNumeric(v) ? ScaledToFloat(v->text, v->scale) : v->number_value;
}

// A text operand taken as a number against a numeric partner: a copy, so neither the
// variable nor the compiled literal changes. Against a numeric partner the copy is exact
// at the partner's scale, else a number of the partner's type.
Tdata_rec textAsNumber(const char* routine, const Tdata_rec* text, const Tdata_rec* partner) {
    std::string readable = text->text;
    if (text->type_code == TypeCode::Char) readable.erase(readable.find_last_not_of(' ') + 1);
    rtl::Extended number;
    if (!rtl::tryTextToFloat(readable, number))
        throw InterpreterError(std::string(routine) + "()函数,无法把字符:" + readable + "转换成数字");
    Tdata_rec copy;
    copy.token_kind = 23;
    copy.null_flag = 0;
    copy.type_code = partner->type_code;
    if (isNumeric(partner)) {
        copy.text = ScaleNumeric(readable, partner->scale, true);
        copy.scale = partner->scale;
        copy.length = partner->length;
    } else {
        copy.number_value = number;
    }
    return copy;
}

// Exact path: numeric operands as decimal texts, the result numeric at the larger scale.
// Exact digits small enough for machine arithmetic: sums of numeric(18,s) values and the
// literals added to them, the bulk of a program's exact arithmetic, skip the decimal texts.
struct SmallDecimal {
    std::int64_t digits = 0;  // value × 10^scale
    int scale = 0;
};

constexpr int kSmallDigits = 18;

bool readSmallDecimal(std::string_view text, SmallDecimal& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() + fraction.size() > kSmallDigits) return false;
    std::int64_t digits = 0;
    for (std::string_view part : {whole, fraction})
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            digits = digits * 10 + (c - '0');
        }
    out.digits = negative ? -digits : digits;
    out.scale = static_cast<int>(fraction.size());
    return true;
}

// A numeric value's exact digits ("-"? digits, no point) as readSmallDecimal reads them, in
// one pass: the operands of a loop's exact sums are read at every turn.
bool readSmallDigits(std::string_view text, std::int64_t& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > kSmallDigits) return false;
    std::int64_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (c - '0');
    }
    out = negative ? -digits : digits;
    return true;
}

bool smallDecimalOf(const Tdata_rec* v, SmallDecimal& out) {
    if (isNumeric(v)) {
        if (!readSmallDigits(v->text, out.digits)) return false;
        out.scale = v->scale;
        return true;
    }
    if (!isFloatOrInt(v)) return false;
    // A loop adds the same literal again and again: its exact form is kept for the next time.
    struct LastFloat {
        long double value = 0;
        bool valid = false;
        bool small = false;
        SmallDecimal exact;
    };
    thread_local LastFloat last;
    if (!last.valid || last.value != v->number_value) {
        last.value = v->number_value;
        last.small = readSmallDecimal(NumberText(v->number_value), last.exact);
        last.valid = true;
    }
    out = last.exact;
    return last.small;
}


// Adds or subtracts at the result's scale when no digit is lost; false leaves it to the
// decimal texts.
bool addSmallDecimals(int code, const Tdata_rec* left, const Tdata_rec* right, int scale,
                      Tdata_rec* result) {
    SmallDecimal a, b;
    if (!smallDecimalOf(left, a) || !smallDecimalOf(right, b)) return false;
    if (a.scale > scale || b.scale > scale || scale - a.scale > kSmallDigits ||
        scale - b.scale > kSmallDigits)
        return false;
    auto atScale = [scale](const SmallDecimal& d) {
        __int128 value = d.digits;
        for (int i = d.scale; i < scale; ++i) value *= 10;
        return value;
    };
    const __int128 sum = code == kAdd ? atScale(a) + atScale(b) : atScale(a) - atScale(b);
    WriteInt128(sum, result->text);
    return true;
}

void exactArithmetic(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    int length = 0, scale = 0;
    for (const Tdata_rec* v : {left, right}) {
        if (!isNumeric(v)) continue;
        length = std::max(length, v->length);
        scale = std::max(scale, v->scale);
    }
    if (code == kAdd || code == kSub) {
        const int resultScale = std::max(result->scale, scale);
        if (addSmallDecimals(code, left, right, resultScale, result)) {
            result->type_code = TypeCode::Numeric;
            result->length = std::max(result->length, length);
            result->scale = resultScale;
            result->null_flag = 0;
            result->token_kind = kLiteralKind;
            return;
        }
    }
    auto decimalText = [](const Tdata_rec* v) {
        return isNumeric(v) ? ScaledToText(v->text, v->scale) : FiniteNumberText(v->number_value);
    };
    const std::string a = decimalText(left), b = decimalText(right);
    std::string combined;
    switch (code) {
        case kAdd: combined = DecimalAdd(a, b); break;
        case kSub: combined = DecimalSub(a, b); break;
        case kMul: combined = DecimalMul(a, b); break;
        default: combined = DecimalDiv(a, b, scale); break;
    }
    result->type_code = TypeCode::Numeric;
    result->length = std::max(result->length, length);
    result->scale = std::max(result->scale, scale);
    result->text = ScaleNumeric(combined.empty() ? "0" : combined, result->scale, true);
    result->null_flag = 0;
    result->token_kind = kLiteralKind;
}

void add(const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result);

void addOrSubtract(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    const char* routine = code == kAdd ? "add" : "sub";
    if (isFloatOrInt(left) && isFloatOrInt(right)) {
        bool isFloat = left->type_code == TypeCode::Float || right->type_code == TypeCode::Float;
        long double value = code == kAdd ? left->number_value + right->number_value
                                         : left->number_value - right->number_value;
        setNumber(result, value, isFloat);
    } else if (isNumber(left) && isNumber(right)) {
        exactArithmetic(code, left, right, result);
    } else if (isDate(left) && isNumber(right)) {
        long double n = numberValue(right);
        setDate(result, code == kAdd ? left->date_value + n : left->date_value - n);
    } else if (isNumber(left) && isDate(right)) {
        long double n = numberValue(left);
        setDate(result, code == kAdd ? n + right->date_value : n - right->date_value);
    } else if (isDate(left) && isDate(right)) {
        setDate(result, code == kAdd ? left->date_value + right->date_value
                                     : left->date_value - right->date_value);
    } else if (code == kAdd && isText(left) && isText(right)) {
        result->type_code = left->type_code == TypeCode::Varchar && right->type_code == TypeCode::Varchar
                                ? TypeCode::Varchar
                                : TypeCode::Char;
        result->text = left->text + right->text;
        result->null_flag = 0;
        result->token_kind = kLiteralKind;
    } else {
        throw InterpreterError(std::string(routine) + "()函数:该类型不能进行该操作运算:" +
                               typePair(left, right));
    }
}

void add(const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    if (isText(left) && isNumber(right)) {
        Tdata_rec converted = textAsNumber("add", left, right);
        return addOrSubtract(kAdd, &converted, right, result);
    }
    if (isNumber(left) && isText(right)) {
        Tdata_rec converted = textAsNumber("add", right, left);
        return addOrSubtract(kAdd, left, &converted, result);
    }
    addOrSubtract(kAdd, left, right, result);
}

// A text operand of "*" or "/" is read as a number, as "+" reads it.
const Tdata_rec* asNumberOperand(const char* routine, const Tdata_rec* v, const Tdata_rec* partner,
                                 Tdata_rec& storage) {
    if (!isText(v) || !isNumber(partner)) return v;
    storage = textAsNumber(routine, v, partner);
    return &storage;
}

void multiply(const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    Tdata_rec l, r;
    const Tdata_rec* a = asNumberOperand("mult", left, right, l);
    const Tdata_rec* b = asNumberOperand("mult", right, left, r);
    if (isFloatOrInt(a) && isFloatOrInt(b)) {
        bool isFloat = a->type_code == TypeCode::Float || b->type_code == TypeCode::Float;
        setNumber(result, a->number_value * b->number_value, isFloat);
    } else if (isNumeric(a) || isNumeric(b) || a->type_code == TypeCode::Integer ||
               b->type_code == TypeCode::Integer) {
        exactArithmetic(kMul, a, b, result);
    } else {
        throw InterpreterError("mult()函数:该类型不能进行乘法运算:" + typePair(left, right));
    }
}

bool isZero(const Tdata_rec* v) {
    if (isFloatOrInt(v)) return v->number_value == 0;
    return isNumeric(v) && v->text == "0";
}

void divide(const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    Tdata_rec l, r;
    const Tdata_rec* a = asNumberOperand("div", left, right, l);
    const Tdata_rec* b = asNumberOperand("div", right, left, r);
    if (isZero(b)) throw InterpreterError("div()函数:除数不能为零!");
    if (isFloatOrInt(a) && isFloatOrInt(b)) {
        bool isFloat = a->type_code == TypeCode::Float || b->type_code == TypeCode::Float;
        long double quotient = a->number_value / b->number_value;
        setNumber(result, isFloat ? quotient : std::floor(quotient), isFloat);
    } else if (isNumeric(a) || isNumeric(b) || a->type_code == TypeCode::Integer ||
               b->type_code == TypeCode::Integer) {
        exactArithmetic(kDiv, a, b, result);
    } else {
        throw InterpreterError("div()函数:该类型不能进行除法运算:" + typePair(left, right));
    }
}

void arithmetic(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    static const char* const kRoutines[] = {"mult", "div", "add", "sub"};
    requireOperands(kRoutines[code], left, right, result);
    if (left->null_flag || right->null_flag) return setNull(result);
    switch (code) {
        case kMul: return multiply(left, right, result);
        case kDiv: return divide(left, right, result);
        case kAdd: return add(left, right, result);
        default: return addOrSubtract(kSub, left, right, result);
    }
}

bool compareWithZero(long double difference, int code) {
    switch (code) {
        case kGreater: return difference > 0;
        case kLess: return difference < 0;
        case kEqual: return difference == 0;
        case kGreaterEqual: return difference >= 0;
        default: return difference <= 0;
    }
}

template <typename T>
bool compareOrdered(const T& a, const T& b, int code) {
    switch (code) {
        case kGreater: return a > b;
        case kLess: return a < b;
        case kEqual: return a == b;
        case kGreaterEqual: return a >= b;
        default: return a <= b;
    }
}

// left − right by the subtraction above, its display text read back as a float.
long double differenceOf(const Tdata_rec* left, const Tdata_rec* right) {
    Tdata_rec difference;
    difference.token_kind = 23;
    difference.null_flag = 0;
    addOrSubtract(kSub, left, right, &difference);
    return rtl::textToFloat(ValueToText(&difference));
}

Tdata_rec floatOperand(long double value) {
    Tdata_rec v;
    v.token_kind = 23;
    v.null_flag = 0;
    v.type_code = TypeCode::Float;
    v.number_value = value;
    return v;
}

bool compareTextWithNumber(const Tdata_rec* text, const Tdata_rec* number, int code, bool textLeft) {
    if (text->text.empty()) {
        if (code == kEqual) return false;
        throw InterpreterError("字符为空时，只能做是否相等运算!");
    }
    Tdata_rec asFloat = floatOperand(rtl::textToFloat(text->text));
    long double difference = textLeft ? differenceOf(&asFloat, number) : differenceOf(number, &asFloat);
    return compareWithZero(difference, code);
}

void logical(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    const char* routine = code == kAnd ? "and" : "or";
    requireOperands(routine, left, right, result);
    if (left->type_code != TypeCode::Bool || right->type_code != TypeCode::Bool)
        throw InterpreterError(std::string(routine) + "()函数:该类型不能进行该操作运算:" +
                               typePair(left, right));
    bool a = left->bool_value != 0, b = right->bool_value != 0;
    setBool(result, code == kAnd ? (a && b) : (a || b));
}

void logicalNot(const Tdata_rec* operand, Tdata_rec* result) {
    if (!operand || !result) throw InterpreterError("not()函数:传入的参数无效!");
    if (operand->type_code == TypeCode::Bool) return setBool(result, operand->bool_value == 0);
    if (operand->type_code == TypeCode::Null) {
        // The negated null literal, for a following "is": written into the result, so the
        // compiled literal itself never changes between evaluations.
        result->type_code = TypeCode::Null;
        result->null_flag = operand->null_flag ? 0 : 1;
        return;
    }
    throw InterpreterError("not()函数:该类型不能进行该操作运算:" + TypeName(operand->type_code));
}

bool inList(const Tdata_rec* left, const Tdata_rec* right) {
    const std::string wanted = rtl::lowerAscii(ValueToText(left));
    if (!right->next_element) return rtl::lowerAscii(ValueToText(right)) == wanted;
    for (const Tdata_rec* e = right->next_element; e; e = e->next_element)
        if (rtl::lowerAscii(ValueToText(e)) == wanted) return true;
    return false;
}

bool like(const Tdata_rec* left, const Tdata_rec* right) {
    if (left->type_code != right->type_code)
        throw InterpreterError("like()函数:传入的参数数据类型不一致!");
    if (!isText(left))
        throw InterpreterError("like()函数: 该类型不能进行该操作运算:" + typePair(left, right));
    if (right->text.empty()) return false;
    return rtl::lowerAscii(left->text).find(rtl::lowerAscii(right->text)) != std::string::npos;
}

bool is(const Tdata_rec* left, const Tdata_rec* right, const Tdata_rec* result) {
    if (!left || !right) throw InterpreterError("is()函数:传入的参数无效!");
    if (!result) throw InterpreterError("is()函数:返回参数无效!");
    if (right->type_code != TypeCode::Null)
        throw InterpreterError("is()函数:语法错误,右边值需为NULL或 NOT NULL!");
    return left->null_flag == right->null_flag;
}

void appendCopy(const Tdata_rec* operand, Tdata_rec* result) {
    if (operand->type_code == TypeCode::Array) return CopyList(operand, result);
    Tdata_rec** tail = &result->next_element;
    while (*tail) tail = &(*tail)->next_element;
    Tdata_rec* copy = NewData();
    *copy = *operand;
    copy->next_element = nullptr;
    *tail = copy;
}

void comma(const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    requireOperands("comma", left, right, result);
    result->type_code = TypeCode::Array;
    result->null_flag = 0;
    appendCopy(left, result);
    appendCopy(right, result);
}

bool between(const Tdata_rec* value, const Tdata_rec* low, const Tdata_rec* high) {
    if (!value || !low || !high) throw InterpreterError("between()函数:传入的参数无效!");
    return CompareValues(value, low, kGreaterEqual) && CompareValues(value, high, kLessEqual);
}

void comparison(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* result) {
    const char* name = code == kGreater        ? "greater"
                       : code == kLess         ? "less"
                       : code == kEqual        ? "equal"
                       : code == kGreaterEqual ? "begin"
                       : code == kLessEqual    ? "end"
                                               : "diff";
    requireOperands(name, left, right, result);
    setBool(result, code == kNotEqual ? !CompareValues(left, right, kEqual)
                                      : CompareValues(left, right, code));
}

}  // namespace

bool CompareValues(const Tdata_rec* left, const Tdata_rec* right, int code) {
    if (!left || !right) throw InterpreterError("传入的参数无效!");
    if (code != kGreater && code != kLess && code != kEqual && code != kGreaterEqual &&
        code != kLessEqual)
        throw InterpreterError("无效的运算操作!");
    if (left->null_flag || right->null_flag) return false;
    if (isText(left) && isText(right))
        return compareOrdered(rtl::lowerAscii(left->text), rtl::lowerAscii(right->text), code);
    if (isFloatOrInt(left) && isFloatOrInt(right))
        return compareOrdered(left->number_value, right->number_value, code);
    if (isDate(left) && isDate(right)) return compareOrdered(left->date_value, right->date_value, code);
    if (isText(left) && isNumber(right)) return compareTextWithNumber(left, right, code, true);
    if (isNumber(left) && isText(right)) return compareTextWithNumber(right, left, code, false);
    if (isDate(left) && isNumber(right)) {
        Tdata_rec date = floatOperand(left->date_value);
        return compareWithZero(differenceOf(&date, right), code);
    }
    if (isNumber(left) && isDate(right)) {
        Tdata_rec date = floatOperand(right->date_value);
        return compareWithZero(differenceOf(left, &date), code);
    }
    if (isNumber(left) && isNumber(right)) return compareWithZero(differenceOf(left, right), code);
    throw InterpreterError("不支持此类据类型的对比操作:" + typePair(left, right));
}

// Two non-null numbers of machine types, the bulk of a loop's counting and testing: the same
// results as the general paths, without their conversions. False when it does not apply.
bool ApplyToMachineNumbers(int code, const Tdata_rec* left, const Tdata_rec* right,
                           Tdata_rec* result) {
    constexpr int kConcatenate = 4;
    if (code < kAdd || code > kLess || code == kConcatenate) return false;
    if (!left || !right || !result || left->null_flag || right->null_flag ||
        !isFloatOrInt(left) || !isFloatOrInt(right))
        return false;
    const long double a = left->number_value;
    const long double b = right->number_value;
    const bool isFloat = left->type_code == TypeCode::Float || right->type_code == TypeCode::Float;
    switch (code) {
        case kAdd:
        case kSub: {
            // An integer result beyond the type is left to the general path, whose error the
            // executor gives the statement's place.
            const long double value = code == kAdd ? a + b : a - b;
            if (!isFloat && !FitsInteger(value)) return false;
            setNumber(result, value, isFloat);
            return true;
        }
        default: {
            bool holds = false;
            if (!CompareMachineNumbers(code, left, right, holds)) return false;
            setBool(result, holds);
            return true;
        }
    }
}

bool AssignExactSum(int code, const Tdata_rec* left, const Tdata_rec* right, Tdata_rec* variable) {
    if ((code != kAdd && code != kSub) || variable->token_kind != 23 || !isNumeric(variable) ||
        left->null_flag || right->null_flag || !isNumber(left) || !isNumber(right) ||
        (!isNumeric(left) && !isNumeric(right)))
        return false;
    int scale = 0;  // the sum's, as exactArithmetic gives it to a fresh result
    for (const Tdata_rec* v : {left, right})
        if (isNumeric(v)) scale = std::max(scale, v->scale);
    if (scale != variable->scale || !addSmallDecimals(code, left, right, scale, variable))
        return false;
    variable->null_flag = 0;
    return true;
}

void ApplyOperator(const std::string& entryName, int code, Tdata_rec* left, const Tdata_rec* right,
                   const Tdata_rec* third, Tdata_rec* result) {
    if (ApplyToMachineNumbers(code, left, right, result)) return;
    ApplyGeneralOperator(entryName, code, left, right, third, result);
}

void ApplyGeneralOperator(const std::string& entryName, int code, Tdata_rec* left,
                          const Tdata_rec* right, const Tdata_rec* third, Tdata_rec* result) {
    switch (code) {
        case kMul:
        case kDiv:
        case kAdd:
        case kSub: return arithmetic(code, left, right, result);
        case kGreaterEqual:
        case kLessEqual:
        case kNotEqual:
        case kEqual:
        case kGreater:
        case kLess: return comparison(code, left, right, result);
        case kLike:
        case kNotLike:
            requireOperands("like", left, right, result);
            return setBool(result, like(left, right) != (code == kNotLike));
        case kIn:
        case kNotIn:
            if (!left || !right || !result) throw InterpreterError("in()函数: 传入的参数无效!");
            return setBool(result, inList(left, right) != (code == kNotIn));
        case kIs:
        case kIsNot: return setBool(result, is(left, right, result) != (code == kIsNot));
        case kBetween:
            if (!result) throw InterpreterError("between()函数:传入的参数无效!");
            return setBool(result, between(left, right, third));
        case kNot: return logicalNot(right, result);
        case kAnd:
        case kOr: return logical(code, left, right, result);
        case kAssign: return AssignValue(left, right);
        case kComma: return comma(left, right, result);
        default: throw InterpreterError(entryName + " 未定义的运算操作!");
    }
}
