// How each token kind is painted: the attributes of the SQL highlighter with their default
// colours, and the colour names completion entries carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbench/sqledit/token_kind.h"

struct TokenAttribute {
    std::string storageName;
    std::string displayName;
    std::string foreground;  // a colour name as completion markup writes it ("clNavy"); "" none
    bool bold = false;
    bool italic = false;

    bool operator==(const TokenAttribute&) const = default;
};

// The attributes in their fixed order (Comment ... Variable).
enum class AttributeRole : std::uint8_t {
    Comment,
    ConditionalComment,
    DataType,
    DefaultPackage,
    DelimitedIdentifier,
    Exception,
    Function,
    Identifier,
    Key,
    Number,
    PLSQL,
    Space,
    SQLPlus,
    String,
    Symbol,
    TableName,
    Variable,
};
inline constexpr int kAttributeCount = 17;

// The default attribute of a role, with its palette colour and style.
TokenAttribute DefaultTokenAttribute(AttributeRole role);
// The role that paints a kind; none for tkEvent, tkInclude, tkNull, tkNonReserved and
// tkPreprocessor.
std::optional<AttributeRole> AttributeRoleOf(TtkTokenKind kind);

// 0xRRGGBB of a colour name: the named colours ("clTeal", "clNavy", ...) and "$BBGGRR" hex
// (blue first, as the names' numeric form writes it). None for anything else.
std::optional<std::uint32_t> ColorNameToRgb(std::string_view name);
