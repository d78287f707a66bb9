// Drawing and measuring completion entries written in the markup of pretty_text.h.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <vector>

#include "workbench/sqledit/pretty_text.h"

class QPainter;
class QPalette;

// One column of the popup's entries: "\column{}" moves to the next one.
struct TProposalColumn {
    int ColumnWidth = 100;
    bool bold = false;  // the column's default font style
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

using TProposalColumns = std::vector<TProposalColumn>;

// The colour a markup colour stands for; system colours come from the palette.
QColor ColorOf(TColor color, const QPalette& palette);

// Draws the chunks of text from rect's left edge at its top, stopping past its right edge; a
// selected row ignores colour commands. The painter's font and pen are restored. Returns the
// x where drawing ended.
int DrawPrettyText(QPainter& painter, const QRect& rect, const QString& text,
                   const TProposalColumns& columns, bool selected,
                   const std::vector<QPixmap>* images = nullptr);

// The width drawing text with font would take.
int PrettyTextWidth(const QFont& font, const QString& text, const TProposalColumns& columns,
                    const std::vector<QPixmap>* images = nullptr);
