// Drawing completion entries: one walk over the chunks either paints or only measures, so the
// width of an entry is exactly what painting it takes.
#include "workbench/sqledit/pretty_text_paint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <climits>

namespace {

QPalette::ColorRole systemRole(int index) {
    switch (index) {
        case 5:
            return QPalette::Base;  // clWindow
        case 8:
            return QPalette::Text;  // clWindowText
        case 13:
            return QPalette::Highlight;  // clHighlight
        case 14:
            return QPalette::HighlightedText;  // clHighlightText
        case 15:
            return QPalette::Button;  // clBtnFace
        case 16:
            return QPalette::Mid;  // clBtnShadow
        case 17:
            return QPalette::PlaceholderText;  // clGrayText
        case 18:
            return QPalette::ButtonText;  // clBtnText
        case 20:
            return QPalette::Light;  // clBtnHighlight
        case 21:
            return QPalette::Shadow;  // cl3DDkShadow
        case 22:
            return QPalette::Midlight;  // cl3DLight
        case 23:
            return QPalette::ToolTipText;  // clInfoText
        case 24:
            return QPalette::ToolTipBase;  // clInfoBk
        case 26:
            return QPalette::Link;  // clHotLight
        case 4:
        case 30:
            return QPalette::Window;  // clMenu, clMenuBar
        case 7:
            return QPalette::WindowText;  // clMenuText
        case 29:
            return QPalette::Highlight;  // clMenuHighlight
        default:
            return QPalette::WindowText;
    }
}

void applyStyle(QFont& font, StyleLetter letter, StyleAction action) {
    auto change = [action](bool on) {
        return action == StyleAction::Add ? true : action == StyleAction::Remove ? false : !on;
    };
    switch (letter) {
        case StyleLetter::Bold:
            font.setBold(change(font.bold()));
            break;
        case StyleLetter::Italic:
            font.setItalic(change(font.italic()));
            break;
        case StyleLetter::Underline:
            font.setUnderline(change(font.underline()));
            break;
        case StyleLetter::StrikeOut:
            font.setStrikeOut(change(font.strikeOut()));
            break;
    }
}

void applyColumnStyle(QFont& font, const TProposalColumn& column) {
    font.setBold(column.bold);
    font.setItalic(column.italic);
    font.setUnderline(column.underline);
    font.setStrikeOut(column.strikeOut);
}

// Paints when painter is given, else only measures.
int walkChunks(QPainter* painter, QFont font, const QRect& rect, const QString& text,
               const TProposalColumns& columns, bool ignoreColors,
               const std::vector<QPixmap>* images) {
    TFormatChunkList chunks;
    SplitPrettyText(text, chunks);
    std::size_t column = 0;
    if (!columns.empty()) applyColumnStyle(font, columns[0]);
    int left = rect.left();
    int x = left;
    for (const TFormatChunk& chunk : chunks) {
        switch (chunk.command) {
            case ChunkCommand::Text:
            case ChunkCommand::Hint: {
                QFontMetrics metrics(font);
                if (painter) {
                    painter->setFont(font);
                    painter->drawText(x, rect.top() + metrics.ascent(), chunk.text);
                }
                x += metrics.horizontalAdvance(chunk.text);
                break;
            }
            case ChunkCommand::Color:
                if (painter && !ignoreColors)
                    painter->setPen(ColorOf(chunk.color, QGuiApplication::palette()));
                break;
            case ChunkCommand::Style:
                applyStyle(font, chunk.letter, chunk.action);
                break;
            case ChunkCommand::Column:
                // With no further column a second "\column{}" changes nothing.
                if (column < columns.size()) {
                    left += columns[column].ColumnWidth;
                    x = left;
                    ++column;
                    if (column < columns.size()) applyColumnStyle(font, columns[column]);
                }
                break;
            case ChunkCommand::HSpace:
                x += chunk.number;
                break;
            case ChunkCommand::Image:
                if (images && chunk.number >= 0 &&
                    static_cast<std::size_t>(chunk.number) < images->size()) {
                    const QPixmap& image = (*images)[static_cast<std::size_t>(chunk.number)];
                    if (painter) painter->drawPixmap(x, rect.top(), image);
                    x += image.width();
                }
                break;
        }
        if (x > rect.right()) break;
    }
    return x;
}

}  // namespace

QColor ColorOf(TColor color, const QPalette& palette) {
    if ((color & clSystemColor) == clSystemColor) return palette.color(systemRole(color & 0xFF));
    const auto value = static_cast<std::uint32_t>(color);
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

int DrawPrettyText(QPainter& painter, const QRect& rect, const QString& text,
                   const TProposalColumns& columns, bool selected,
                   const std::vector<QPixmap>* images) {
    painter.save();
    const int x = walkChunks(&painter, painter.font(), rect, text, columns, selected, images);
    painter.restore();
    return x;
}

int PrettyTextWidth(const QFont& font, const QString& text, const TProposalColumns& columns,
                    const std::vector<QPixmap>* images) {
    const QRect unlimited(0, 0, INT_MAX / 2, INT_MAX / 2);
    return walkChunks(nullptr, font, unlimited, text, columns, true, images);
}
