// Dataset values as spreadsheet cells.
#include "platform/office/sheet_cell.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/text_codec.h"

namespace office {

namespace {

// Doubles hold every integer up to 2^53 exactly; past 15 significant digits a spreadsheet
// shows rounded digits, so such values go out as text.
constexpr std::int64_t kExactDigits = 999'999'999'999'999;

// Serial 61 is 1900-03-01 in both counts; before it spreadsheets count a 29 February 1900.
constexpr double kFirstSharedSerial = 61;

SheetCell numberCell(double number, NumberStyle style, int decimals = 0) {
    SheetCell cell;
    cell.kind = CellKind::Number;
    cell.number = number;
    cell.style = style;
    cell.decimals = decimals;
    return cell;
}

SheetCell integerCell(const fb::Value& value) {
    const std::int64_t digits = value.integerDigits();
    if (digits > kExactDigits || digits < -kExactDigits) return TextCell(value.toText());
    if (value.scale() == 0) return numberCell(static_cast<double>(digits), NumberStyle::General);
    return numberCell(static_cast<double>(digits) / std::pow(10.0, -value.scale()),
                      NumberStyle::Decimals, -value.scale());
}

SheetCell dateCell(const fb::Value& value) {
    if (value.real() < kFirstSharedSerial && value.kind() != fb::Value::Kind::Time)
        return TextCell(value.toText());
    switch (value.kind()) {
        case fb::Value::Kind::Date:
            return numberCell(std::floor(value.real()), NumberStyle::Date);
        case fb::Value::Kind::Time:
            return numberCell(value.real(), NumberStyle::Time);
        default:
            return numberCell(value.real(), NumberStyle::DateTime);
    }
}

// The number of bytes of `w` whose top bit is set, when only top bits are.
std::size_t topBitsSet(std::uint64_t w) {
    return static_cast<std::size_t>(((w >> 7) * 0x0101010101010101ULL) >> 56);
}

}  // namespace

SheetCell TextCell(std::string text) {
    SheetCell cell;
    cell.kind = CellKind::Text;
    const std::size_t size = text.size();
    cell.text = CutCellText(std::move(text));
    cell.cut = cell.text.size() != size;
    return cell;
}

std::string CutCellText(std::string text) {
    text.resize(CellTextBytes(text));
    return text;
}

std::size_t CellTextBytes(std::string_view text) { return Utf16PrefixBytes(text, kMaxCellChars); }

// A character of four bytes takes two units. The bytes are counted where they stand, so a
// cell's longest text costs no more than what is kept.
std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units) {
    if (text.size() <= units) return text.size();  // fewer bytes than units is impossible
    std::size_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // inside a character
        counted += byte >= 0xF0 ? 2 : 1;
        if (counted > units) return i;
    }
    return text.size();
}

// One unit for each byte that starts a character, two for a character of four bytes. Eight bytes
// at a time: it may count a cell's longest text for each of a million cells.
std::size_t Utf16Units(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t units = text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        if ((w & kHighBits) == 0) continue;
        // Each byte's top bit, and-ed with the bits below it shifted up within the same byte.
        const std::uint64_t inside = w & ~(w << 1) & kHighBits;                          // 10xxxxxx
        const std::uint64_t fourBytes = w & (w << 1) & (w << 2) & (w << 3) & kHighBits;  // 1111xxxx
        units = units + topBitsSet(fourBytes) - topBitsSet(inside);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) --units;
        if (byte >= 0xF0) ++units;
    }
    return units;
}

SheetCell ToSheetCell(const fb::Value& value, const fb::FieldDef& field) {
    if (field.type == fb::DataType::Blob) return {};
    switch (value.kind()) {
        case fb::Value::Kind::Null:
            return {};
        case fb::Value::Kind::Integer:
            return integerCell(value);
        case fb::Value::Kind::Float:
            return numberCell(value.real(), NumberStyle::General);
        case fb::Value::Kind::Text:
            return TextCell(value.text());
        case fb::Value::Kind::Boolean: {
            SheetCell cell;
            cell.kind = CellKind::Boolean;
            cell.number = value.boolean() ? 1 : 0;
            return cell;
        }
        default:
            return dateCell(value);
    }
}

std::string NumberFormatCode(NumberStyle style, int decimals) {
    switch (style) {
        case NumberStyle::General:
            return {};
        case NumberStyle::Decimals:
            return "0." + std::string(static_cast<std::size_t>(decimals), '0');
        case NumberStyle::Date:
            return "yyyy-mm-dd";
        case NumberStyle::DateTime:
            return "yyyy-mm-dd hh:mm:ss";
        case NumberStyle::Time:
            return "hh:mm:ss";
    }
    return {};
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (char32_t c : rtl::utf8ToU32(text)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace office
