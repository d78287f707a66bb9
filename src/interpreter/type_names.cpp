// Type names of the procedural language, the casts that write variables into SQL, and the
// copy of output parameters back to their callers.
#include <cmath>
#include <string_view>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "interpreter/parser.h"
#include "interpreter/runtime_error.h"
#include "interpreter/vocabulary.h"

namespace {

struct TypeWordEntry {
    std::string_view word;
    std::uint8_t code;
    std::int32_t length;  // precision for numeric
    std::int32_t scale;
};

// "bit" is a one-letter char, not a bool; "boolean" is no type here although the lexer
// classifies it as a type word.
constexpr TypeWordEntry kTypeWords[] = {
    {"char", TypeCode::Char, 1, 0},
    {"nchar", TypeCode::Char, 1, 0},
    {"bit", TypeCode::Char, 1, 0},
    {"varchar", TypeCode::Varchar, 1, 0},
    {"nvarchar", TypeCode::Varchar, 1, 0},
    {"numeric", TypeCode::Numeric, 38, 6},
    {"decimal", TypeCode::Numeric, 38, 6},
    {"money", TypeCode::Numeric, 38, 4},
    {"int", TypeCode::Integer, 0, 0},
    {"integer", TypeCode::Integer, 0, 0},
    {"float", TypeCode::Float, 0, 0},
    {"real", TypeCode::Float, 0, 0},
    {"bool", TypeCode::Bool, 1, 0},
    {"date", TypeCode::Datetime, 0, 0},
    {"smalldatetime", TypeCode::Datetime, 0, 0},
    {"datetime", TypeCode::Datetime, 0, 0},
    {"timestamp", TypeCode::Datetime, 0, 0},
    {"array", TypeCode::Array, 0, 0},
    {"cursor", TypeCode::Cursor, 0, 0},
    {"text", TypeCode::Blob, 0, 0},
    {"image", TypeCode::Blob, 0, 0},
    {"blob", TypeCode::Blob, 0, 0},
};

// Firebird's limits: a char or varchar holds at most 32765 bytes, a numeric 38 digits.
constexpr long double kMaxTextLength = 32765;
constexpr long double kMaxPrecision = 38;
// Firebird 3 refuses a numeric cast wider than 18 digits.
constexpr std::int32_t kMaxCastPrecision = 18;

const TypeWordEntry* findTypeWord(std::string_view word) {
    for (const TypeWordEntry& entry : kTypeWords)
        if (entry.word == word) return &entry;
    return nullptr;
}

bool isIntegerLiteral(const Tstatement_rec* token) {
    return token && token->token_kind == TokenKind::Literal &&
           token->type_code == TypeCode::Integer;
}

// Type names are read without their program: the compile names it (CompileProgram).
ErrorPlace placeOf(const Tstatement_rec* token) {
    return ErrorPlace{std::string(), token->line, token->column};
}

InterpreterError declarationError(const char* text, const Tstatement_rec* at,
                                  const std::string& word) {
    return InterpreterError(text + std::to_string(at->line) + "行,类型:" + word, placeOf(at));
}

// A literal's value rounded down, refused outside the bounds before it can reach an int.
std::int32_t boundedWhole(const Tstatement_rec* literal, long double low, long double high,
                          const char* message, const std::string& word) {
    const long double whole = std::floor(literal->number_value);
    if (!(whole >= low && whole <= high)) throw declarationError(message, literal, word);
    return static_cast<std::int32_t>(whole);
}

// group: length [ "," scale ]; numeric requires both. The text may end after any token.
void readLengthAndScale(const Tstatement_rec* group, const std::string& word, Tdata_rec& out) {
    constexpr const char* kLength = "变量类型长度申明错误,第";
    constexpr const char* kFormat = "变量类型申明格式错误,第";
    constexpr const char* kScale = "变量类型精度申明错误,第";
    if (!isIntegerLiteral(group)) throw declarationError(kLength, group, word);
    const bool numeric = out.type_code == TypeCode::Numeric;
    out.length = boundedWhole(group, 1, numeric ? kMaxPrecision : kMaxTextLength, kLength, word);
    if (!numeric) return;
    const Tstatement_rec* comma = group->next;
    if (!comma || comma->token_kind != TokenKind::Comma || comma->text != ",")
        throw declarationError(kFormat, comma ? comma : group, word);
    const Tstatement_rec* scale = comma->next;
    if (!isIntegerLiteral(scale)) throw declarationError(kScale, scale ? scale : comma, word);
    out.scale = boundedWhole(scale, 0, out.length, kScale, word);
}

std::string numericCastText(const Tvar_rec& variable) {
    std::int32_t precision = variable.length;
    std::int32_t scale = variable.scale;
    if (precision > kMaxCastPrecision) {
        precision = kMaxCastPrecision;
        if (scale > kMaxCastPrecision) scale = kMaxCastPrecision;
    }
    return "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

std::string castTypeText(const Tvar_rec& variable) {
    switch (variable.type_code) {
        case TypeCode::Numeric:
            return numericCastText(variable);
        case TypeCode::Float:
            return "double precision";  // Firebird's float has 32 bits
        case TypeCode::Integer:
            return "integer";
        case TypeCode::Varchar:
            return "varchar(" + std::to_string(variable.length) + ")";
        case TypeCode::Char:
            return "char(" + std::to_string(variable.length) + ")";
        case TypeCode::Datetime:
            return "timestamp";
        case TypeCode::Bool:
            return "varchar(5)";  // "false"
        case TypeCode::Null:
            return "varchar(100)";
        default:
            throw InterpreterError("无效的参数类型,错误代号:000024");
    }
}

}  // namespace

// type := literal | typeword [ "(" length [ "," scale ] ")" ]
void ParseTypeName(const Tstatement_rec* token, bool constantRequired, Tdata_rec& out) {
    if (!token) return;
    if (token->token_kind == TokenKind::Literal) {
        out = *token;
        return;
    }
    if (constantRequired)
        throw InterpreterError("应指定常量:" + token->text + " 在 " + TokenPosText(token),
                               placeOf(token));
    const TypeWordEntry* entry = findTypeWord(token->text);
    if (!entry)
        throw InterpreterError("未知的变量类型:" + token->text + " 在 " + TokenPosText(token),
                               placeOf(token));
    out = *token;
    out.token_kind = TokenKind::Identifier;
    out.text.clear();
    out.type_code = entry->code;
    out.length = entry->length;
    out.scale = entry->scale;
    const bool sized = entry->code == TypeCode::Char || entry->code == TypeCode::Varchar ||
                       entry->code == TypeCode::Numeric;
    // datetime(3) and the like: the group is ignored.
    if (token->child && sized) readLengthAndScale(token->child, token->text, out);
}

void ParamCastText(const std::string& parameterText, const Tvar_rec* variable, std::string& out) {
    // A copy: the caller may pass one string as both.
    const std::string parameter = parameterText;
    out = parameter;
    if (!variable || (variable->type_code <= TypeCode::Varchar && variable->length == 0)) return;
    out = "cast( " + parameter + " as " + castTypeText(*variable) + ")";
}

void CopyOutValues(Tuser_fun*, Tvar_rec* variables) {
    for (Tvar_rec* v = variables; v; v = v->next)
        if (v->out_flag && v->out_target) AssignValue(v->out_target, v);
}
