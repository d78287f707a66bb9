// Firebird type codes to type names.
#include "foundation/field_type.h"

#include <charconv>

#include "platform/fb/field_type_code.h"

namespace {

namespace codes = fb::FieldTypeCode;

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
        case codes::Short: return "SMALLINT";
        case codes::Long: return "INTEGER";
        case codes::Float: return "FLOAT";
        case codes::Date: return "DATE";
        case codes::Time: return "TIME";
        case codes::Text: return "CHAR";
        case codes::Int64: return "BIGINT";
        case codes::Double: return "NUMERIC";
        case codes::Timestamp: return "TIMESTAMP";
        case codes::Varying: return "VARCHAR";
        case codes::Cstring: return "CSTRING";
        case codes::Blob: return "BLOB";
        default: return {};
    }
}

std::string FieldTypeText(int fieldType, int subType, int length, int precision, int scale) {
    switch (fieldType) {
        case codes::Short: return integerType("SMALLINT", subType, precision, scale, 4);
        case codes::Long: return integerType("INTEGER", subType, precision, scale, 9);
        case codes::Int64: return integerType("BIGINT", subType, precision, scale, 18);
        // A dialect-1 NUMERIC with more than 9 digits is stored as a double with a scale.
        case codes::Double:
            return scale < 0 ? exactNumeric(subType, precision, scale, 15) : "DOUBLE PRECISION";
        case codes::DFloat: return "DOUBLE PRECISION";
        case codes::Float: return "FLOAT";
        case codes::Date: return "DATE";
        case codes::Time: return "TIME";
        case codes::Timestamp: return "TIMESTAMP";
        case codes::Boolean: return "BOOLEAN";
        case codes::Text: return sized("CHAR", length);
        case codes::Varying: return sized("VARCHAR", length);
        case codes::Cstring: return sized("CSTRING", length);
        case codes::Blob: return "BLOB SUB_TYPE " + std::to_string(subType);
        default: return {};
    }
}

bool IsTextFieldType(int fieldType, int subType) {
    return fieldType == codes::Text || fieldType == codes::Varying ||
           fieldType == codes::Cstring || (fieldType == codes::Blob && subType == 1);
}

TextTypeNames TextTypeNamesToWrite(const std::string& charset, const std::string& databaseCharset,
                                   const std::string& collation,
                                   const std::string& defaultCollation) {
    TextTypeNames names;
    if (charset != (databaseCharset.empty() ? "NONE" : databaseCharset)) names.charset = charset;
    if (!collation.empty() && collation != defaultCollation) names.collation = collation;
    return names;
}

std::string ArrayBoundsText(const std::vector<std::pair<long long, long long>>& bounds) {
    if (bounds.empty()) return {};
    std::string text = "[";
    for (const auto& [lower, upper] : bounds) {
        if (text.size() > 1) text += ", ";
        if (lower != 1) text += std::to_string(lower) + ":";
        text += std::to_string(upper);
    }
    return text + "]";
}
