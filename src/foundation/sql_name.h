// Names in generated DDL: bare when Firebird reads them back as they are, quoted otherwise.
#pragma once

#include <string>

// A name needs double quotes unless it is a plain upper-case identifier (A-Z first, then A-Z,
// 0-9, _ and $; at most 63 bytes) that is not a reserved word of Firebird 3.
bool SqlNameNeedsQuotes(const std::string& name);

// The name as DDL must write it: bare when no quotes are needed, else in double quotes with
// any double quote inside doubled. A connection of SQL dialect 1 or 2 reads no quoted names:
// there a name that needs quotes raises UserError.
std::string QuoteSqlName(const std::string& name, int dialect);
