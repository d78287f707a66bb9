// Preparing the statements of select and data-changing nodes on their databases while the
// program is compiled.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "interpreter/records.h"

// Prepares the queries the SQL rewriter put into the node's select or command object, so that
// a broken statement fails the compile before any statement of the program has run; the
// prepared statement then serves every run. A failure writes the statement's place
// ("第" line "行" column "栏:"), the database's message and the SQL text to the program's
// output window, then fails with the place and the message.
// Left to prepare on their first run: queries without a connected database (a syntax check),
// statements on "#" tables, whose shared tables the database's own programs may make on
// demand, and statements that name an object of the program's own DDL (DdlObjectsOfText),
// which is missing or has its old form until that DDL has run. Those that name an object the
// program drops are also released after each run (released_after_run).
void PrepareNodeQueries(Tuser_fun* program, Tnode_rec* node);

// The objects that create, recreate, alter and drop statements name anywhere in a program's
// text, the texts it runs through exec included (table, view, procedure, trigger, index,
// generator, sequence, domain, exception, function, package): in lower case, without
// database, owner, "[", "]" or "#".
struct ProgramDdlObjects {
    std::set<std::string, std::less<>> named;    // by any of the four
    std::set<std::string, std::less<>> dropped;  // by drop and recreate; "#" tables aside
    bool operator==(const ProgramDdlObjects&) const = default;
};
ProgramDdlObjects DdlObjectsOfText(std::string_view text);

// A statement that creates, recreates, alters or drops a database object (its first word).
bool IsDdlStatement(std::string_view sql);
