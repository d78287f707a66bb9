// The highlighter's attributes and their palette: dark named colours that read well on a
// white editor, bold for words of the language, italic for comments; identifiers, symbols and
// blanks keep the editor's own text colour.
#include "workbench/sqledit/token_attributes.h"

#include <array>
#include <charconv>

namespace {

struct AttributeDefault {
    const char* storageName;
    const char* displayName;
    const char* foreground;
    bool bold;
    bool italic;
};

constexpr std::array<AttributeDefault, kAttributeCount> kDefaults = {{
    {"Comment", "Comment", "clGreen", false, true},
    {"ConditionalComment", "Conditional Comment", "clGreen", false, true},
    {"DataType", "Data Type", "clTeal", true, false},
    {"DefaultPackages", "Default Packages", "clNavy", true, false},
    {"DelimitedIdentifier", "Delimited Identifier", "clMaroon", false, false},
    {"Exception", "Exception", "clRed", false, true},
    {"Function", "Function", "clPurple", true, false},
    {"Identifier", "Identifier", "", false, false},
    {"ReservedWord", "Reserved Word", "clNavy", true, false},
    {"Number", "Number", "clTeal", false, false},
    {"PLSQL-ReservedWord", "PL/SQL Reserved Word", "clNavy", true, false},
    {"Space", "Space", "", false, false},
    {"SQLPlus-Command", "SQL*Plus Command", "clNavy", true, false},
    {"String", "String", "clBlue", false, false},
    {"Symbol", "Symbol", "", false, false},
    {"TableName", "Table Name", "clMaroon", false, false},
    {"Variable", "Variable", "clPurple", false, false},
}};

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr std::array<NamedColor, 20> kNamedColors = {{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000},     {"clGreen", 0x008000},
    {"clOlive", 0x808000}, {"clNavy", 0x000080},       {"clPurple", 0x800080},
    {"clTeal", 0x008080},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},   {"clLime", 0x00FF00},       {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0}, {"clMedGray", 0xA4A0A0},
}};

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

TokenAttribute DefaultTokenAttribute(AttributeRole role) {
    const AttributeDefault& d = kDefaults[static_cast<std::size_t>(role)];
    return TokenAttribute{d.storageName, d.displayName, d.foreground, d.bold, d.italic};
}

std::optional<AttributeRole> AttributeRoleOf(TtkTokenKind kind) {
    switch (kind) {
        case tkComment:
            return AttributeRole::Comment;
        case tkDatatype:
            return AttributeRole::DataType;
        case tkDefaultPackage:
            return AttributeRole::DefaultPackage;
        case tkException:
            return AttributeRole::Exception;
        case tkFunction:
        case tkProcedure:
            return AttributeRole::Function;
        case tkIdentifier:
        case tkUnknown:
            return AttributeRole::Identifier;
        case tkKey:
            return AttributeRole::Key;
        case tkNumber:
            return AttributeRole::Number;
        case tkSpace:
            return AttributeRole::Space;
        case tkPLSQL:
            return AttributeRole::PLSQL;
        case tkSQLPlus:
            return AttributeRole::SQLPlus;
        case tkString:
            return AttributeRole::String;
        case tkSymbol:
            return AttributeRole::Symbol;
        case tkTableName:
            return AttributeRole::TableName;
        case tkVariable:
            return AttributeRole::Variable;
        case tkConditionalComment:
            return AttributeRole::ConditionalComment;
        case tkDelimitedIdentifier:
            return AttributeRole::DelimitedIdentifier;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint32_t> ColorNameToRgb(std::string_view name) {
    for (const NamedColor& c : kNamedColors)
        if (sameNoCase(c.name, name)) return c.rgb;
    if (name.size() < 2 || name.front() != '$') return std::nullopt;
    std::uint32_t bgr = 0;
    auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), bgr, 16);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
