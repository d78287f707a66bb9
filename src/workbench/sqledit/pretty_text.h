// The completion entries' markup ("ID\column{}\color{clTeal}\HINT{INTEGER}"): split into
// chunks and reduced to the plain text that is matched and inserted. No drawing here.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

// A colour as the markup names it: 0x00BBGGRR, or a system colour (0xFF000000 | index).
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlightText = clSystemColor | 14;

// A colour name ("clTeal", "clWindowText", any letter case) or a number ("$808000", "255").
std::optional<TColor> StringToColor(const QString& text);

enum class ChunkCommand : std::uint8_t { Text, Color, Style, Column, HSpace, Image, Hint };

enum class StyleAction : char { Add = '+', Remove = '-', Toggle = '~' };
enum class StyleLetter : char { Bold = 'B', Italic = 'I', StrikeOut = 'S', Underline = 'U' };

struct TFormatChunk {
    ChunkCommand command = ChunkCommand::Text;
    QString text;                           // Text, Hint
    TColor color = clBlack;                 // Color
    int number = 0;                         // HSpace, Image
    StyleAction action = StyleAction::Add;  // Style
    StyleLetter letter = StyleLetter::Bold;

    bool operator==(const TFormatChunk&) const = default;
};

using TFormatChunkList = std::vector<TFormatChunk>;

// Chunk kinds to leave out of a split (the hint chunk is always added).
class ChunkFilter {
public:
    constexpr ChunkFilter() = default;
    constexpr ChunkFilter(std::initializer_list<ChunkCommand> left) {
        for (ChunkCommand c : left) m_mask |= 1u << static_cast<int>(c);
    }
    constexpr bool leavesOut(ChunkCommand c) const {
        return c != ChunkCommand::Hint && (m_mask >> static_cast<int>(c) & 1u);
    }

private:
    unsigned m_mask = 0;
};

// Appends the chunks of text to list; false when a command was not recognised or its argument
// did not fit (such a command adds nothing; callers may ignore the result).
bool SplitPrettyText(const QString& text, TFormatChunkList& list, ChunkFilter leftOut = {});

// The text chunks alone, concatenated: what an entry matches and inserts as.
QString PrettyTextPlain(const QString& text);

// A parameter hint's text: the items joined by blanks, the current one (index from 0) between
// two bold toggles; no item is marked when current is out of range.
QString ParamsDisplayText(const QStringList& items, int current);
