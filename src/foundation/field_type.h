// Names of Firebird column types as the catalog stores them.
#pragma once

#include <string>
#include <utility>
#include <vector>

// RDB$FIELD_TYPE code, as decimal text, to the name the object grid shows; "27" gives
// "NUMERIC", unknown codes and texts that are no number give "".
std::string FieldTypeName(const std::string& code);

// The type as DDL writes it, from RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, the length (characters
// for CHAR, VARCHAR and CSTRING), RDB$FIELD_PRECISION and RDB$FIELD_SCALE: "NUMERIC(15,2)",
// "DECIMAL(9,3)", "DOUBLE PRECISION", "BOOLEAN", "VARCHAR(20)", "BLOB SUB_TYPE 1", ...
// Unlike FieldTypeName it never turns one type into another, so DDL built from it keeps the
// column's data.
std::string FieldTypeText(int fieldType, int subType, int length, int precision, int scale);

// CHAR, VARCHAR, CSTRING and text BLOBs: the types that have a character set.
bool IsTextFieldType(int fieldType, int subType);

// The character set and collation DDL names so that a text type gets the ones the catalog
// holds: the character set where it is not the database's default (NONE for a database
// without one), the collation where it is not the character set's default; "" for what goes
// without saying.
struct TextTypeNames {
    std::string charset;
    std::string collation;
};
TextTypeNames TextTypeNamesToWrite(const std::string& charset, const std::string& databaseCharset,
                                   const std::string& collation,
                                   const std::string& defaultCollation);

// An array's bounds (lower, upper) per dimension as DDL writes them after the type:
// "[3]" for 1:3, "[1:2, 0:3]" otherwise; "" for no dimension.
std::string ArrayBoundsText(const std::vector<std::pair<long long, long long>>& bounds);
