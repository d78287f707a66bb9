// Firebird type codes to type names.
#include "foundation/field_type.h"

#include <charconv>

namespace {

std::string exactNumeric(int subType, int precision, int scale, int storedPrecision) {
    const char* name = subType == 2 ? "DECIMAL" : "NUMERIC";
    int digits = precision > 0 ? precision : storedPrecision;
    return std::string(name) + "(" + std::to_string(digits) + "," + std::to_string(-scale) + ")";
}

std::string integerType(const char* name, int subType, int precision, int scale,
                        int storedPrecision) {
    if (scale < 0 || subType == 1 || subType == 2)
        return exactNumeric(subType, precision, scale, storedPrecision);
    return name;
}

std::string sized(const char* name, int length) {
    return std::string(name) + "(" + std::to_string(length) + ")";
}

}  // namespace

std::string FieldTypeName(const std::string& code) {
    int value = 0;
    auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error != std::errc() || end != code.data() + code.size()) value = 0;
    switch (value) {
        case 7: return "SMALLINT";
        case 8: return "INTEGER";
        case 10: return "FLOAT";
        case 12: return "DATE";
        case 13: return "TIME";
        case 14: return "CHAR";
        case 16: return "BIGINT";
        case 27: return "NUMERIC";
        case 35: return "TIMESTAMP";
        case 37: return "VARCHAR";
        case 40: return "CSTRING";
        case 261: return "BLOB";
        default: return {};
    }
}

std::string FieldTypeText(int fieldType, int subType, int length, int precision, int scale) {
    switch (fieldType) {
        case 7: return integerType("SMALLINT", subType, precision, scale, 4);
        case 8: return integerType("INTEGER", subType, precision, scale, 9);
        case 16: return integerType("BIGINT", subType, precision, scale, 18);
        // A dialect-1 NUMERIC with more than 9 digits is stored as a double with a scale.
        case 27: return scale < 0 ? exactNumeric(subType, precision, scale, 15) : "DOUBLE PRECISION";
        case 11: return "DOUBLE PRECISION";
        case 10: return "FLOAT";
        case 12: return "DATE";
        case 13: return "TIME";
        case 35: return "TIMESTAMP";
        case 23: return "BOOLEAN";
        case 14: return sized("CHAR", length);
        case 37: return sized("VARCHAR", length);
        case 40: return sized("CSTRING", length);
        case 261: return "BLOB SUB_TYPE " + std::to_string(subType);
        default: return {};
    }
}
