// Object names and string literals in generated DDL.
#include "foundation/ddl_text.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "platform/fb/identifier.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/sql_lexis.h"
#include "platform/rtl/text_trim.h"

namespace {

// Firebird 3's reserved words, sorted for the binary search.
// clang-format off
constexpr std::string_view kReservedWords[] = {
    "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN",
    "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR",
    "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN",
    "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE",
    "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC",
    "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT",
    "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
    "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL",
    "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER",
    "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING",
    "LEFT", "LIKE", "LOCALTIME", "LOCALTIMESTAMP", "LONG", "LOWER", "MAX", "MERGE", "MIN", "MINUTE",
    "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH",
    "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN",
    "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY",
    "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES",
    "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE",
    "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS",
    "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND",
    "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE",
    "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO",
    "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING",
    "UPPER", "USER", "USING", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP",
    "VAR_SAMP", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR",
};
// clang-format on
static_assert(std::is_sorted(std::begin(kReservedWords), std::end(kReservedWords)));

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isRegularIdentifier(std::string_view name) {
    if (name.empty() || !isAsciiLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
}

// The text inside a delimited identifier, or false when the quotes do not pair up.
bool unquoteDelimited(std::string_view quoted, std::string& name) {
    if (quoted.size() < 3 || quoted.front() != '"' || quoted.back() != '"') return false;
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    name.clear();
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '"') {
            if (i + 1 >= inside.size() || inside[i + 1] != '"') return false;
            ++i;
        }
        name += inside[i];
    }
    return true;
}

}  // namespace

std::string ObjectNameFromTyped(std::string_view typed) {
    const std::string_view name = rtl::trimBlanks(typed);
    if (isRegularIdentifier(name)) return rtl::upperAscii(std::string(name));
    std::string unquoted;
    // Blanks at the ends of a quoted name are significant to SQL but invisible in the
    // catalog's padded columns, so they are refused with the rest.
    if (unquoteDelimited(name, unquoted) && !unquoted.empty() &&
        rtl::trimBlanks(unquoted).size() == unquoted.size())
        return unquoted;
    throw InvalidObjectNameError(std::string(typed));
}

bool ObjectNameNeedsQuotes(const std::string& name) {
    return !fb::isPlainIdentifier(name) || IsReservedWord(name);
}

std::string ObjectNameInSql(const std::string& name, int dialect) {
    if (!ObjectNameNeedsQuotes(name)) return name;
    if (dialect < 3) throw InvalidObjectNameError(name);
    return fb::quoteIdentifier(name, dialect);
}

std::string ObjectNameInDialectSql(const std::string& name, int dialect) {
    if (dialect < 3 && ObjectNameNeedsQuotes(name)) throw NameNeedsQuotesError(name, dialect);
    return ObjectNameInSql(name, dialect);
}

std::span<const std::string_view> ReservedWords() { return kReservedWords; }

bool IsReservedWord(std::string_view upperCaseWord) {
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), upperCaseWord);
}

std::string SqlStringLiteral(std::string_view text) {
    std::string literal = "'";
    for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

std::string WithCommentClosed(std::string source, std::string_view lineBreak) {
    if (rtl::endsInSqlLineComment(source)) source += lineBreak;
    return source;
}
