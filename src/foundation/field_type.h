// Names of Firebird column types as the catalog stores them.
#pragma once

#include <string>

// RDB$FIELD_TYPE code, as decimal text, to the name the object grid shows; "27" gives
// "NUMERIC", unknown codes and texts that are no number give "".
std::string FieldTypeName(const std::string& code);

// The type as DDL writes it, from RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, the length (characters
// for CHAR, VARCHAR and CSTRING), RDB$FIELD_PRECISION and RDB$FIELD_SCALE: "NUMERIC(15,2)",
// "DECIMAL(9,3)", "DOUBLE PRECISION", "BOOLEAN", "VARCHAR(20)", "BLOB SUB_TYPE 1", ...
// Unlike FieldTypeName it never turns one type into another, so DDL built from it keeps the
// column's data.
std::string FieldTypeText(int fieldType, int subType, int length, int precision, int scale);
