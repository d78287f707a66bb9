// Quoting of names in generated DDL.
#include "foundation/sql_name.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/fb/identifier.h"
#include "platform/user_error.h"

namespace {

// Firebird 3's reserved words, sorted: as a bare name each is a syntax error or another thing.
constexpr std::array<std::string_view, 197> kReservedWords = {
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
    "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN", "MINUTE",
    "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH",
    "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN",
    "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY",
    "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES",
    "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE",
    "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS",
    "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND",
    "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START",
    "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING",
    "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER",
    "USER", "USING", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP", "VAR_SAMP",
    "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"};

bool isReservedWord(const std::string& name) {
    // binary_search needs the table sorted in byte order, so "CHARACTER" precedes "CHAR_LENGTH"
    // because 'A' < '_'. A word added out of order can be missed. The match is case-sensitive, so
    // only upper-case spellings are found.
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(),
                              std::string_view(name));
}

}  // namespace

bool SqlNameNeedsQuotes(const std::string& name) {
    // Either condition alone is enough for quotes.
    return !fb::isPlainIdentifier(name) || isReservedWord(name);
}

std::string QuoteSqlName(const std::string& name, int dialect) {
    // The check comes before the dialect test, so any dialect accepts a bare name.
    if (!SqlNameNeedsQuotes(name)) return name;
    // Every dialect below 3 is refused, including 0 and negative values.
    if (dialect < 3)
        throw UserError("名称 " + name + " 需要双引号,而 SQL 方言 " + std::to_string(dialect) +
                        " 的连接不能使用带双引号的名称!");
    return fb::quoteIdentifier(name, dialect);
}
