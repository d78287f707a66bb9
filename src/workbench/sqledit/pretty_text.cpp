// Splitting the completion markup into chunks, and the colour names it accepts.
#include "workbench/sqledit/pretty_text.h"

#include <array>
#include <string_view>

namespace {

struct ColorName {
    std::string_view name;  // lower case
    TColor value;
};

// The colour names of the markup: sixteen fixed colours, four extra ones and the system colours
// (their index in the system palette).
constexpr std::array kColorNames = {
    ColorName{"clblack", 0x000000},
    ColorName{"clmaroon", 0x000080},
    ColorName{"clgreen", 0x008000},
    ColorName{"clolive", 0x008080},
    ColorName{"clnavy", 0x800000},
    ColorName{"clpurple", 0x800080},
    ColorName{"clteal", 0x808000},
    ColorName{"clgray", 0x808080},
    ColorName{"clsilver", 0xC0C0C0},
    ColorName{"clred", 0x0000FF},
    ColorName{"cllime", 0x00FF00},
    ColorName{"clyellow", 0x00FFFF},
    ColorName{"clblue", 0xFF0000},
    ColorName{"clfuchsia", 0xFF00FF},
    ColorName{"claqua", 0xFFFF00},
    ColorName{"clltgray", 0xC0C0C0},
    ColorName{"cldkgray", 0x808080},
    ColorName{"clwhite", 0xFFFFFF},
    ColorName{"clmoneygreen", 0xC0DCC0},
    ColorName{"clskyblue", 0xF0CAA6},
    ColorName{"clcream", 0xF0FBFF},
    ColorName{"clmedgray", 0xA4A0A0},
    ColorName{"clnone", 0x1FFFFFFF},
    ColorName{"cldefault", 0x20000000},
    ColorName{"clscrollbar", clSystemColor | 0},
    ColorName{"clbackground", clSystemColor | 1},
    ColorName{"clactivecaption", clSystemColor | 2},
    ColorName{"clinactivecaption", clSystemColor | 3},
    ColorName{"clmenu", clSystemColor | 4},
    ColorName{"clwindow", clSystemColor | 5},
    ColorName{"clwindowframe", clSystemColor | 6},
    ColorName{"clmenutext", clSystemColor | 7},
    ColorName{"clwindowtext", clSystemColor | 8},
    ColorName{"clcaptiontext", clSystemColor | 9},
    ColorName{"clactiveborder", clSystemColor | 10},
    ColorName{"clinactiveborder", clSystemColor | 11},
    ColorName{"clappworkspace", clSystemColor | 12},
    ColorName{"clhighlight", clSystemColor | 13},
    ColorName{"clhighlighttext", clSystemColor | 14},
    ColorName{"clbtnface", clSystemColor | 15},
    ColorName{"clbtnshadow", clSystemColor | 16},
    ColorName{"clgraytext", clSystemColor | 17},
    ColorName{"clbtntext", clSystemColor | 18},
    ColorName{"clinactivecaptiontext", clSystemColor | 19},
    ColorName{"clbtnhighlight", clSystemColor | 20},
    ColorName{"cl3ddkshadow", clSystemColor | 21},
    ColorName{"cl3dlight", clSystemColor | 22},
    ColorName{"clinfotext", clSystemColor | 23},
    ColorName{"clinfobk", clSystemColor | 24},
    ColorName{"clhotlight", clSystemColor | 26},
    ColorName{"clgradientactivecaption", clSystemColor | 27},
    ColorName{"clgradientinactivecaption", clSystemColor | 28},
    ColorName{"clmenuhighlight", clSystemColor | 29},
    ColorName{"clmenubar", clSystemColor | 30},
};

// An integer as the markup writes it: decimal, or hexadecimal after "$" or "0x"; an optional
// leading minus. Parsed by hand so no locale can change it.
std::optional<std::int64_t> parseInteger(QStringView text) {
    bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative) text = text.mid(1);
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                    : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f'
                        ? c.toLower().unicode() - u'a' + 10
                        : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

std::optional<int> parseInt32(QStringView text) {
    std::optional<std::int64_t> value = parseInteger(text);
    if (!value || *value < INT32_MIN || *value > UINT32_MAX) return std::nullopt;
    return static_cast<int>(static_cast<std::uint32_t>(*value));
}

std::optional<StyleAction> styleAction(QChar c) {
    switch (c.unicode()) {
        case u'+':
            return StyleAction::Add;
        case u'-':
            return StyleAction::Remove;
        case u'~':
            return StyleAction::Toggle;
        default:
            return std::nullopt;
    }
}

std::optional<StyleLetter> styleLetter(QChar c) {
    switch (c.toUpper().unicode()) {
        case u'B':
            return StyleLetter::Bold;
        case u'I':
            return StyleLetter::Italic;
        case u'S':
            return StyleLetter::StrikeOut;
        case u'U':
            return StyleLetter::Underline;
        default:
            return std::nullopt;
    }
}

// The chunk a command stands for; nothing when the name is unknown or the argument does not fit.
std::optional<TFormatChunk> commandChunk(const QString& name, const QString& argument) {
    TFormatChunk chunk;
    const QString upper = name.toUpper();
    if (upper == u"COLOR") {
        std::optional<TColor> color = StringToColor(argument);
        if (!color) return std::nullopt;
        chunk.command = ChunkCommand::Color;
        chunk.color = *color;
    } else if (upper == u"COLUMN") {
        if (!argument.isEmpty()) return std::nullopt;
        chunk.command = ChunkCommand::Column;
    } else if (upper == u"HSPACE" || upper == u"IMAGE") {
        std::optional<int> number = parseInt32(argument);
        if (!number) return std::nullopt;
        chunk.command = upper == u"HSPACE" ? ChunkCommand::HSpace : ChunkCommand::Image;
        chunk.number = *number;
    } else if (upper == u"STYLE") {
        if (argument.size() != 2) return std::nullopt;
        std::optional<StyleAction> action = styleAction(argument[0]);
        std::optional<StyleLetter> letter = styleLetter(argument[1]);
        if (!action || !letter) return std::nullopt;
        chunk.command = ChunkCommand::Style;
        chunk.action = *action;
        chunk.letter = *letter;
    } else if (upper == u"HINT") {
        if (argument.isEmpty()) return std::nullopt;
        chunk.command = ChunkCommand::Hint;
        chunk.text = argument;
    } else {
        return std::nullopt;
    }
    return chunk;
}

void addChunk(TFormatChunkList& list, TFormatChunk chunk, ChunkFilter leftOut) {
    if (!leftOut.leavesOut(chunk.command)) list.push_back(std::move(chunk));
}

void flushText(QString& pending, TFormatChunkList& list, ChunkFilter leftOut) {
    if (pending.isEmpty()) return;
    TFormatChunk chunk;
    chunk.text = pending;
    addChunk(list, std::move(chunk), leftOut);
    pending.clear();
}

}  // namespace

std::optional<TColor> StringToColor(const QString& text) {
    const QString lower = text.trimmed().toLower();
    for (const ColorName& c : kColorNames)
        if (lower == QLatin1StringView(c.name.data(), qsizetype(c.name.size()))) return c.value;
    return parseInt32(lower);
}

bool SplitPrettyText(const QString& text, TFormatChunkList& list, ChunkFilter leftOut) {
    bool valid = true;
    QString pending;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != u'\\') {
            pending += text[i++];
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'\\') {
            pending += u'\\';
            i += 2;
            continue;
        }
        flushText(pending, list, leftOut);
        // A command without both braces swallows the rest of the text.
        const qsizetype open = text.indexOf(u'{', i + 1);
        if (open < 0) return valid;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) return valid;
        std::optional<TFormatChunk> chunk =
            commandChunk(text.mid(i + 1, open - i - 1), text.mid(open + 1, close - open - 1));
        if (chunk)
            addChunk(list, std::move(*chunk), leftOut);
        else
            valid = false;
        i = close + 1;
    }
    flushText(pending, list, leftOut);
    return valid;
}

QString PrettyTextPlain(const QString& text) {
    // Fast path: most keyword entries are short and the plain text of a text without
    // backslashes is the text itself.
    if (!text.contains(u'\\')) return text;
    TFormatChunkList chunks;
    SplitPrettyText(text, chunks,
                    {ChunkCommand::Color, ChunkCommand::Style, ChunkCommand::Column,
                     ChunkCommand::HSpace, ChunkCommand::Image});
    QString plain;
    for (const TFormatChunk& c : chunks)
        if (c.command == ChunkCommand::Text) plain += c.text;
    return plain;
}

QString ParamsDisplayText(const QStringList& items, int current) {
    static const QString boldToggle = QStringLiteral("\\style{~B}");
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) text += u' ';
        const bool marked = i == current;
        if (marked) text += boldToggle;
        text += items[i];
        if (marked) text += boldToggle;
    }
    return text;
}
