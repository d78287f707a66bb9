// The completion entries of the table designer's SQL editors: the designed table's columns come
// from its column grid, columns not yet created included; every other table's columns and every
// procedure's parameters from the database's completion cache or its catalog.
#pragma once

#include <string>

class TableDesign;
class Tdatabase_rec;

// The columns (columns true) or parameters of the named object; NEW and OLD name the designed
// table. Empty without a name.
std::string ResolveCompletionTable(TableDesign& design, Tdatabase_rec* database, std::string name,
                                   bool columns);

// The designed table's own_entries afresh: a table design builds them from its grid rows and
// caches them, after dropping the cached entry when drop is set (its columns changed); the other
// kinds read the cache or the catalog. Nothing in script mode.
void RefreshCompletionCache(TableDesign& design, Tdatabase_rec* database, bool drop);
