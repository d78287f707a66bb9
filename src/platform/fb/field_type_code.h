// RDB$FIELD_TYPE codes: how the Firebird catalog stores the type of a column or a procedure
// parameter. Named as the catalog's own RDB$TYPES names them.
#pragma once

namespace fb::FieldTypeCode {

inline constexpr int Short = 7;  // SMALLINT, or NUMERIC/DECIMAL with a scale
inline constexpr int Long = 8;   // INTEGER, likewise
inline constexpr int Float = 10;
inline constexpr int DFloat = 11;  // DOUBLE PRECISION of old databases
inline constexpr int Date = 12;
inline constexpr int Time = 13;
inline constexpr int Text = 14;   // CHAR
inline constexpr int Int64 = 16;  // BIGINT, or NUMERIC/DECIMAL with a scale
inline constexpr int Boolean = 23;
inline constexpr int Double = 27;  // DOUBLE PRECISION, or a dialect-1 NUMERIC with a scale
inline constexpr int Timestamp = 35;
inline constexpr int Varying = 37;  // VARCHAR
inline constexpr int Cstring = 40;
inline constexpr int Blob = 261;

// The code of the type a statement's message describes (FieldDef::sqlType); 0 for a message
// type the catalog has no code for.
int OfMessageType(int sqlType);

}  // namespace fb::FieldTypeCode
