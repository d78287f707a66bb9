// The conversion rules of a transfer, by the target column's type.
#include "transfer/value_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/date_procs.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/text_trim.h"
#include "platform/rtl/whole_number.h"

namespace transfer {

namespace {

using fb::DataType;
using fb::Value;

std::string trimmedText(const Value& value) {
    return std::string(rtl::trimBlanks(value.toText()));
}

// A copy carries texts exactly; only the padding of a CHAR source may go. A double keeps every
// digit that tells it from its neighbours, a time every 1/10,000 s.
std::string exactText(const SourceCell& cell) {
    std::string text = cell.value.exactText();
    if (cell.fixedChar) text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool isFloatType(DataType type) { return type == DataType::Float || type == DataType::Double; }

bool isIntegerType(DataType type) {
    return type == DataType::Smallint || type == DataType::Integer || type == DataType::Bigint;
}

bool fitsIntegerType(std::int64_t number, DataType type) {
    if (type == DataType::Smallint) return number >= INT16_MIN && number <= INT16_MAX;
    if (type == DataType::Integer) return number >= INT32_MIN && number <= INT32_MAX;
    return true;
}

// Read exactly rather than through a double: "1.0", "1e2" and "-0" are whole, "1.5" and
// "-0.5" are not, nor is anything past 64 bits.
bool wholeTextInIntegerType(std::string_view text, DataType type) {
    const rtl::WholeNumber whole = rtl::ReadWholeNumber(rtl::trimBlanks(text));
    return whole.kind == rtl::WholeNumber::Kind::Whole && fitsIntegerType(whole.value, type);
}

// Whether an integer column holds the number exactly: the server would round a fraction away
// without a word.
bool wholeInIntegerType(const Value& value, DataType type) {
    std::optional<std::int64_t> whole;
    if (value.kind() == Value::Kind::Integer) {
        std::int64_t unit = 1;
        for (int s = value.scale(); s < 0 && unit <= INT64_MAX / 10; ++s) unit *= 10;
        if (value.scale() < -18 || value.integerDigits() % unit != 0) return false;
        whole = value.integerDigits() / unit;
    } else if (value.kind() == Value::Kind::Float) {
        const double v = value.real();
        if (!(v >= -0x1p63 && v < 0x1p63) || v != std::trunc(v)) return false;
        whole = static_cast<std::int64_t>(v);
    } else {
        return wholeTextInIntegerType(value.exactText(), type);
    }
    return whole && fitsIntegerType(*whole, type);
}

bool isNumberValue(const Value& value) {
    return value.kind() == Value::Kind::Integer || value.kind() == Value::Kind::Float;
}

// The value cannot go into the column: the row fails with this reason.
void refuse(Conversion& result, std::string detail) {
    if (result.ok) result.unconverted = detail;
    result.ok = false;
    result.details.push_back(std::move(detail));
}

// A workbook shows its booleans as TRUE and FALSE; texts say the same in any case.
std::optional<bool> booleanWord(const std::string& text) {
    const auto is = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return (a | 0x20) == b; });
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return std::nullopt;
}

std::optional<Value> textValue(const SourceCell& cell) { return Value::text(exactText(cell)); }

std::optional<Value> blobValue(const SourceCell& cell) {
    if (cell.blob) return cell.value;
    std::string text = exactText(cell);
    if (text.empty()) return std::nullopt;
    return Value::text(std::move(text));
}

// A boolean column takes numbers as true when not zero; other numeric columns take numbers as
// they are and texts that read as numbers as texts, which the engine converts exactly. An
// integer column takes whole numbers only, a float column finite ones.
std::optional<Value> numericValue(const SourceCell& cell, const TargetField& target,
                                  Conversion& result) {
    const bool toBoolean = target.type == DataType::Boolean;
    if (cell.blob) {
        refuse(result, "不能从BLOB类型转换成数定,字段名:" + target.name);
        return std::nullopt;
    }
    const Value& v = cell.value;
    if (v.kind() == Value::Kind::Boolean)
        return toBoolean ? v : Value::integer(v.boolean() ? 1 : 0);
    // The engine reads the digits of a number past 64 bits into a double inexactly.
    if (cell.number && isFloatType(target.type)) return Value::real(*cell.number);
    // A sheet's number is a double, which a sheet may show rounded: integer and decimal columns
    // take its shortest exact text, which the server rounds by decimal rules, as it rounds the
    // same literal in SQL, and a message quotes it.
    const bool sheetNumber = cell.sheet && v.kind() == Value::Kind::Float;
    const std::string text = sheetNumber        ? rtl::shortestDoubleText(v.real())
                             : isNumberValue(v) ? v.exactText()
                                                : trimmedText(v);
    if (text.empty()) return std::nullopt;
    if (toBoolean)
        if (const std::optional<bool> word = booleanWord(text)) return Value::boolean(*word);
    rtl::Extended number = 0;
    if (!rtl::tryTextToFloat(text, number) || !std::isfinite(static_cast<double>(number)) ||
        (isIntegerType(target.type) && !wholeTextInIntegerType(text, target.type))) {
        refuse(result,
               "转换成数字出错,字段名:" + target.name + ",字段值:" +
                   (cell.sheet && !isNumberValue(v) ? std::string(rtl::trimBlanks(cell.shown))
                                                    : text));
        return std::nullopt;
    }
    if (toBoolean) return Value::boolean(number != 0);
    if (isNumberValue(v) && !sheetNumber) return v;
    return Value::text(text);
}

std::nullopt_t refuseDate(const std::string& text, const TargetField& target,
                          Conversion& result) {
    refuse(result, "转换成时间出错,字段名:" + target.name + ",字段值:" + text);
    return std::nullopt;
}

// Whether a text names a day by three numbers between one separator of the date reader's
// ('-', '/' or '.'), perhaps with a time after them: "2024-01-05", "24.1.5", "2024/01/05 12:30".
// The reader also takes two numbers ("12.30") as a day of this year and one ("5") as an hour,
// which no number shown so means.
bool namesWholeDate(std::string_view text) {
    std::size_t at = 0;
    const auto blanks = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };
    const auto number = [&] {
        blanks();
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > start;
    };
    if (!number()) return false;
    blanks();
    if (at == text.size() || (text[at] != '-' && text[at] != '/' && text[at] != '.')) return false;
    const char separator = text[at];
    for (int i = 0; i < 2; ++i) {
        blanks();
        if (at == text.size() || text[at] != separator) return false;
        ++at;
        if (!number()) return false;
    }
    return true;
}

// A number a format of its own shows as a whole date ("2024-01-05" under 0000-00-00, a common
// way to type dates) is that date for a date or time stamp column, read from what the sheet
// shows as a text cell holding it would be; a time column takes no day, as it takes no date
// cell's. Only a text the reader shows as the sheet does is read.
bool shownAsWholeDate(const SourceCell& cell, const TargetField& target) {
    return cell.textShown && target.type != DataType::Time && namesWholeDate(cell.shown);
}

// Texts are read by the program's lenient date reader, where 0 means nothing was read. A date
// outside every calendar the server holds fails like a text that reads as none.
std::optional<Value> dateValue(const SourceCell& cell, const TargetField& target,
                               Conversion& result) {
    // A sheet's day or time of day is a time stamp, as the sheet counts it; a time column takes
    // only a time of day, never what is left of a day or more.
    if (cell.value.isDateKind()) {
        if (cell.sheet && target.type == DataType::Time && cell.value.kind() != Value::Kind::Time)
            return refuseDate(cell.shown, target, result);
        return cell.sheet ? Value::dateTime(cell.value.real()) : cell.value;
    }
    // What the sheet shows ("150%", "12.30") is no date unless it names a whole one, and the
    // digits of the value would read as one; a number the format hides is empty, as a blank
    // cell is.
    if (cell.shownAsNumber) {
        if (cell.shown.empty()) return std::nullopt;
        if (!shownAsWholeDate(cell, target)) return refuseDate(cell.shown, target, result);
    }
    const std::string text = cell.shownAsNumber ? cell.shown
                             : cell.sheet       ? exactText(cell)
                                                : trimmedText(cell.value);
    if (text.empty()) return std::nullopt;
    const double serial = ParseDateLoose(text);
    if (serial == 0 || !rtl::serialInRange(serial))
        return refuseDate(cell.sheet ? cell.shown : text, target, result);
    return Value::dateTime(serial);
}

std::optional<Value> otherValue(const SourceCell& cell) {
    std::string text = exactText(cell);
    if (text.empty()) return std::nullopt;
    return Value::text(std::move(text));
}

std::optional<Value> convertByType(const SourceCell& cell, const TargetField& target,
                                   Conversion& result) {
    if (cell.value.isNull()) return std::nullopt;
    if (cell.sheet && cell.value.kind() == Value::Kind::Text && cell.value.text().empty())
        return std::nullopt;
    // A format may show nothing ("0;-0;" hides a zero): that empty text is null, as a blank is.
    if (cell.textShown && IsTextType(target.type)) {
        if (cell.shown.empty()) return std::nullopt;
        return Value::text(cell.shown);
    }
    // A day outside every calendar has no text to give any column; a sheet shows it as
    // "########" (or as a day that never was), so the message gives the day count it holds.
    if (cell.value.isDateKind() && (cell.noCalendarDay || !rtl::serialInRange(cell.value.real())))
        return refuseDate(rtl::shortestDoubleText(cell.value.real()), target, result);
    if (IsTextType(target.type)) return textValue(cell);
    if (IsBlobType(target.type)) return blobValue(cell);
    if (IsNumericType(target.type)) return numericValue(cell, target, result);
    if (IsDateType(target.type)) return dateValue(cell, target, result);
    return otherValue(cell);
}

// Most values of a copy already have the column's nature: they go across as they are, with no
// text made of them. False leaves the value to the rules by type.
bool tryUnchanged(const SourceCell& cell, const TargetField& target, Value& value) {
    const Value& v = cell.value;
    switch (v.kind()) {
        case Value::Kind::Null:
            value = Value();
            return true;
        case Value::Kind::Text: {
            if (cell.sheet && v.text().empty()) return false;
            if (cell.blob && IsBlobType(target.type)) {
                value = v;
                return true;
            }
            if (!IsTextType(target.type)) return false;
            const std::string& text = v.text();
            const std::size_t end = cell.fixedChar ? text.find_last_not_of(' ') + 1 : text.size();
            if (end == text.size())
                value = v;
            else
                value = Value::text(text.substr(0, end));
            return true;
        }
        case Value::Kind::Integer:
        case Value::Kind::Float:
            if (cell.blob || !IsNumericType(target.type) || target.type == DataType::Boolean)
                return false;
            if (cell.sheet && v.kind() == Value::Kind::Float && !isFloatType(target.type))
                return false;
            if (v.kind() == Value::Kind::Float && !std::isfinite(v.real())) return false;
            if (isIntegerType(target.type) && !wholeInIntegerType(v, target.type)) return false;
            value = v;
            return true;
        case Value::Kind::Boolean:
            if (cell.blob || target.type != DataType::Boolean) return false;
            value = v;
            return true;
        case Value::Kind::Date:
        case Value::Kind::Time:
        case Value::Kind::DateTime:
            if (cell.sheet || !IsDateType(target.type) || !rtl::serialInRange(v.real()))
                return false;
            value = v;
            return true;
    }
    return false;
}

}  // namespace

bool IsTextType(DataType type) {
    return type == DataType::String || type == DataType::FixedChar || type == DataType::Memo;
}

bool IsNumericType(DataType type) {
    switch (type) {
        case DataType::Smallint:
        case DataType::Integer:
        case DataType::Bigint:
        case DataType::Numeric:
        case DataType::Float:
        case DataType::Double:
        case DataType::Boolean:
            return true;
        default:
            return false;
    }
}

bool IsDateType(DataType type) {
    return type == DataType::Date || type == DataType::Time || type == DataType::DateTime;
}

bool IsBlobType(DataType type) { return type == DataType::Blob; }

Conversion ConvertFieldValue(const SourceCell& cell, const TargetField& target) {
    Conversion result;
    ConvertFieldValue(cell, target, result);
    return result;
}

void ConvertFieldValue(const SourceCell& cell, const TargetField& target, Conversion& result) {
    result.details.clear();
    result.ok = true;
    result.unconverted.clear();
    if (!tryUnchanged(cell, target, result.value)) {
        std::optional<Value> value = convertByType(cell, target, result);
        result.value = value ? std::move(*value) : Value();
    }
    // A value that could not be converted has its own reason; an empty one is refused here.
    if (result.ok && target.required && result.value.isNull()) {
        result.details.push_back("字段" + target.name + "不能为空!");
        result.ok = false;
    }
}

}  // namespace transfer
