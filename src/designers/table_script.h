// The DDL that turns a table as loaded into the table as designed, from the change logs of
// the designer's datasets. Changes nothing; needs no database and no widget.
#pragma once

#include <string>

#include "designers/table_design.h"

// The statements in order: columns, indexes and keys, foreign keys, checks, triggers (the
// writers the design's kind shows), blocks separated by an empty line. A new view gives its
// CREATE VIEW; an existing view and a design without a table name (but for database
// triggers) give "". Names are quoted where the design's dialect needs it; a name that
// cannot be written there raises UserError.
std::string BuildScript(const TableDesign& design);

// A column's type as DDL writes it, from the grid's type, length and precision (-1: none):
// CHAR, VARCHAR and CSTRING take the length, NUMERIC and DECIMAL length and precision, a
// BLOB a segment size other than the default; a type typed with its sizes stays as typed.
std::string ColumnTypeText(const std::string& type, int length, int prec);
