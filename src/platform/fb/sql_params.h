// Named ":name" parameters of SQL texts, turned into Firebird's positional "?" markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fb {

struct PositionalSql {
    std::string text;                // the SQL with "?" in place of every ":name"
    std::vector<std::string> names;  // the name behind each "?", in order; names may repeat
};

// Parameters are found outside string literals, quoted identifiers and comments; a name
// starts with a letter, "_" or "@" and goes on with letters, digits, "_", "$", "@" and "#".
PositionalSql toPositional(std::string_view sql);

}  // namespace fb
