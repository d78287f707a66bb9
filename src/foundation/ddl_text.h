// Names and texts as generated DDL writes them: the one check of object names a user types,
// the quoting of names where SQL needs it, and string literals.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/user_error.h"

// A typed name that is no identifier, or a name this connection's dialect cannot write.
class InvalidObjectNameError : public UserError {
public:
    explicit InvalidObjectNameError(const std::string& name) : UserError("名称不合法:" + name) {}
};

// The catalog name a typed name stands for, blanks around it cut. A regular identifier (an
// ASCII letter, then letters, digits, "_" and "$") stands for its upper-case form, as SQL
// reads it; a name in double quotes (a quote inside doubled) for exactly what it encloses.
// Anything else throws InvalidObjectNameError, so no typed text reaches SQL unchecked.
std::string ObjectNameFromTyped(std::string_view typed);

// A name a dialect-1 or dialect-2 connection cannot write, with the dialect that refuses it.
class NameNeedsQuotesError : public UserError {
public:
    NameNeedsQuotesError(const std::string& name, int dialect)
        : UserError("名称 " + name + " 需要双引号,而 SQL 方言 " + std::to_string(dialect) +
                    " 的连接不能使用带双引号的名称!") {}
};

// A name needs double quotes unless it is a plain upper-case identifier (A-Z first, then A-Z,
// 0-9, _ and $; at most 63 bytes) that is no reserved word.
bool ObjectNameNeedsQuotes(const std::string& name);

// A catalog name as DDL writes it: as it stands when it needs no quotes, else in double
// quotes. Dialects 1 and 2 have no quoted names, so there such a name throws
// InvalidObjectNameError.
std::string ObjectNameInSql(const std::string& name, int dialect);

// ObjectNameInSql for a name the user did not type (a designed table's own names): the
// refusal in dialects 1 and 2 is NameNeedsQuotesError, which says why the name cannot stand.
std::string ObjectNameInDialectSql(const std::string& name, int dialect);

// Firebird 3's reserved words, which a name can only be written as in double quotes.
bool IsReservedWord(std::string_view upperCaseWord);
std::span<const std::string_view> ReservedWords();

// The text in single quotes, each quote inside doubled.
std::string SqlStringLiteral(std::string_view text);

// A source the catalog keeps (a default, an expression, a body) as DDL goes on after it: with a
// line break at its end when it ends inside a line comment, which would swallow the rest.
std::string WithCommentClosed(std::string source, std::string_view lineBreak = "\n");
