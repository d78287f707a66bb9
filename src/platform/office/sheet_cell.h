// One cell of an exported sheet, as both workbook writers take it: the dataset's value turned
// into what a spreadsheet stores (a number with its display format, a text, a truth value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fb/field_def.h"
#include "platform/fb/value.h"

namespace office {

enum class CellKind : std::uint8_t { Blank, Number, Text, Boolean };
// How a number is shown: general, a fixed count of decimals, or as a date or time.
enum class NumberStyle : std::uint8_t { General, Decimals, Date, DateTime, Time };

struct SheetCell {
    CellKind kind = CellKind::Blank;
    double number = 0;  // Number; for Boolean 1 or 0
    std::string text;   // Text, UTF-8
    NumberStyle style = NumberStyle::General;
    int decimals = 0;  // NumberStyle::Decimals
    bool cut = false;  // Text: longer than a cell holds, kept to kMaxCellChars

    bool operator==(const SheetCell&) const = default;
};

// The most characters a spreadsheet cell holds; longer texts are cut.
inline constexpr std::size_t kMaxCellChars = 32767;

// Nulls and binary blobs stay blank; integers past 15 digits, whose doubles would lose
// digits, and dates before 1900-03-01, which spreadsheets count differently, become texts.
SheetCell ToSheetCell(const fb::Value& value, const fb::FieldDef& field);
// A text cell, cut to kMaxCellChars.
SheetCell TextCell(std::string text);
std::string CutCellText(std::string text);
// The bytes of the text's longest start within kMaxCellChars, never inside a character.
std::size_t CellTextBytes(std::string_view text);
// The same within `units` characters as spreadsheets count them (UTF-16 units).
std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units);
// The characters of the text as spreadsheets count them (UTF-16 units).
std::size_t Utf16Units(std::string_view text);

// The number format code of a style: "yyyy-mm-dd", "0.00", ...; "" for General.
std::string NumberFormatCode(NumberStyle style, int decimals);

// The UTF-8 text as UTF-16 code units.
std::u16string Utf16(const std::string& text);

}  // namespace office
