// The SQL dialects of the highlighter, their fixed word lists and their identifier characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "workbench/sqledit/token_kind.h"

enum class TSQLDialect : std::uint8_t {
    sqlStandard,
    sqlInterbase6,
    sqlMSSQL7,
    sqlMySQL,
    sqlOracle,
    sqlSybase,
    sqlIngres,
    sqlMSSQL2K,
    sqlPostgres,
    sqlNexus,
};
inline constexpr int kSqlDialectCount = 10;

// The section name of the dialect's extra words in sys.ini ("firebird", "mssql", ...).
const char* DialectName(TSQLDialect dialect);
// "Key", "Datatype", ... for the kinds that have word lists; "" for every other kind.
const char* TokenKindName(TtkTokenKind kind);

// The fixed comma-separated words of (dialect, kind); empty when the pair has no list.
std::string_view DialectKeywordList(TSQLDialect dialect, TtkTokenKind kind);

// Letters, digits and "_" everywhere, plus each dialect's own characters ("$" and ":" in
// Firebird, "@" and "#" in SQL Server, "-" in standard SQL, ...). Nothing above 126.
bool IsIdentifierChar(TSQLDialect dialect, char16_t c);
