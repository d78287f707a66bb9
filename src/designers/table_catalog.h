// Reading a table's design from the Firebird catalog into the designer's datasets. Every
// name is bound as a parameter; after each load the loaded rows are the baseline (their
// change log merged), except in script mode, where every row stays an inserted one. A load
// whose query fails changes nothing and leaves its page not loaded.
#pragma once

#include <string>

#include "designers/table_design.h"

namespace fb {
class Connection;
}

// A column type as the grid edits it: "NUMERIC(15,2)" is NUMERIC, length 15, precision 2;
// a type without sizes has neither.
struct ColumnType {
    std::string type;
    int length = -1;  // -1: none
    int prec = -1;
};
ColumnType SplitTypeText(const std::string& typeText);
// A default as the catalog keeps it ("DEFAULT 0", "default 'x'") without its keyword.
std::string DefaultWithoutKeyword(const std::string& source);
// A computed column's expression without the parentheses the catalog adds around it.
std::string ComputedWithoutParentheses(const std::string& source);

// viewMode: the columns of a table that a new view selects from.
void LoadTableColumns(TableDesign& design, fb::Connection& connection, bool viewMode = false);
void LoadViewColumns(TableDesign& design, fb::Connection& connection);
// Primary-key and unique constraints and plain indexes; not the indexes of foreign keys.
void LoadIndexes(TableDesign& design, fb::Connection& connection);
void LoadForeignKeys(TableDesign& design, fb::Connection& connection);
void LoadChecks(TableDesign& design, fb::Connection& connection);
// With an empty table name, the database triggers.
void LoadTriggers(TableDesign& design, fb::Connection& connection);
// The index, constraint and trigger names of the whole database, which made names avoid.
void LoadTakenNames(TableDesign& design, fb::Connection& connection);
// Script mode: everything at once, nothing merged, the table treated as new.
void LoadWholeTable(TableDesign& design, fb::Connection& connection);
// Outside script mode, first the names the database holds (LoadTakenNames). Then what a
// designer shows first, by its kind: a table's columns, indexes and key flags (or, in
// script mode, everything); the columns of a table for its index and foreign-key pages and a
// new view; a view's columns; checks; triggers. Other pages load when first shown.
void LoadDesign(TableDesign& design, fb::Connection& connection);
