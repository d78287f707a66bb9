// Names and texts as generated DDL writes them: the one check of object names a user types,
// the quoting of names where SQL needs it, and string literals.
#pragma once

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

// A catalog name as DDL writes it: as it stands when it is an upper-case regular identifier
// and no reserved word, else in double quotes. Dialects 1 and 2 have no quoted names, so
// there such a name throws InvalidObjectNameError.
std::string ObjectNameInSql(const std::string& name, int dialect);

// Firebird's reserved words, which a name can only be written as in double quotes.
bool IsReservedWord(std::string_view upperCaseWord);

// The text in single quotes, each quote inside doubled.
std::string SqlStringLiteral(std::string_view text);
