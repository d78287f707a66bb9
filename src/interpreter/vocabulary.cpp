// Operator texts and levels, and membership in the word tables.
#include "interpreter/vocabulary.h"

// For example, Divide (1) gives 0, Minus (3) gives 2, Concat (4) gives 4, Assign (22) gives 22 and
// Comma (29) gives 29. Colon, codes 23 to 28 and 30 and up give -1. Levels 1 and 3 are never
// returned.
int operatorLevel(int code) {
    if (code == OperatorCode::Multiply || code == OperatorCode::Divide) return 0;
    if (code == OperatorCode::Plus || code == OperatorCode::Minus) return 2;
    if (code == OperatorCode::Colon) return -1;
    if ((code >= OperatorCode::Concat && code <= OperatorCode::Assign) ||
        code == OperatorCode::Comma)
        return code;
    return -1;
}

// The commas on both sides stop partial hits: "nt" searches for ",nt,", which no table entry
// contains even though "int" does. The search is case-sensitive, so "INT" is not found.
bool isInWordTable(std::string_view table, std::string_view word) {
    if (word.empty()) return false;
    std::string needle;
    needle.reserve(word.size() + 2);
    needle += ',';
    needle += word;
    needle += ',';
    return table.find(needle) != std::string_view::npos;
}

bool IsDatePartOrTypeWord(std::string_view word) {
    return isInWordTable(DatePartWords, word) || isInWordTable(TypeWords, word);
}

bool IsTypeWord(std::string_view word) { return isInWordTable(TypeWords, word); }

// Codes with no case, such as NotLike or Is, fall to the default and give an empty text, which
// callers see as having no text.
std::string OperatorText(int code) {
    switch (code) {
        case OperatorCode::Multiply:
            return "*";
        case OperatorCode::Divide:
            return "/";
        case OperatorCode::Plus:
            return "+";
        case OperatorCode::Minus:
            return "-";
        case OperatorCode::Concat:
            return "||";
        case OperatorCode::GreaterEqual:
            return ">=";
        case OperatorCode::LessEqual:
            return "<=";
        case OperatorCode::NotEqual:
            return "<>";
        case OperatorCode::Equal:
            return "=";
        case OperatorCode::Greater:
            return ">";
        case OperatorCode::Less:
            return "<";
        case OperatorCode::Colon:
            return ":";
        case OperatorCode::Like:
            return "like";
        case OperatorCode::In:
            return "in";
        case OperatorCode::Between:
            return "between";
        case OperatorCode::Not:
            return "not";
        case OperatorCode::And:
            return "and";
        case OperatorCode::Or:
            return "or";
        case OperatorCode::Assign:
            return ":=";
        case OperatorCode::Variable:
            return "var";
        case OperatorCode::Literal:
            return "const";
        case OperatorCode::FunctionCall:
            return "fun";
        case OperatorCode::Comma:
            return ",";
        case OperatorCode::Semicolon:
            return ";";
        case TokenKind::Keyword:
            return "key";
        default:
            return "";
    }
}

// Colon (11), codes 23 to 28, and Semicolon (30) fall outside these ranges.
bool IsOperatorKind(int kind) {
    return (kind >= 0 && kind <= 10) || (kind >= 12 && kind <= 22) || kind == TokenKind::Comma;
}
