// The completion entries' markup: splitting, plain text, colours, drawing and width.
#include "workbench/sqledit/pretty_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "workbench/sqledit/pretty_text_paint.h"

namespace {

TFormatChunk chunk(ChunkCommand command) {
    TFormatChunk c;
    c.command = command;
    return c;
}
TFormatChunk text(const QString& t) {
    TFormatChunk c = chunk(ChunkCommand::Text);
    c.text = t;
    return c;
}
TFormatChunk hint(const QString& t) {
    TFormatChunk c = chunk(ChunkCommand::Hint);
    c.text = t;
    return c;
}
TFormatChunk color(TColor value) {
    TFormatChunk c = chunk(ChunkCommand::Color);
    c.color = value;
    return c;
}
TFormatChunk column() { return chunk(ChunkCommand::Column); }
TFormatChunk style(StyleAction action, StyleLetter letter) {
    TFormatChunk c = chunk(ChunkCommand::Style);
    c.action = action;
    c.letter = letter;
    return c;
}
TFormatChunk number(ChunkCommand command, int n) {
    TFormatChunk c = chunk(command);
    c.number = n;
    return c;
}

struct SplitCase {
    const char* markup;
    TFormatChunkList chunks;
    bool valid;
};

TEST(PrettyTextTest, SplitsMarkupIntoChunks) {
    const SplitCase cases[] = {
        {"ID\\column{}\\color{clTeal}\\HINT{INTEGER}",
         {text("ID"), column(), color(clTeal), hint("INTEGER")},
         true},
        {"\\color{clBlue}select\\", {color(clBlue), text("select")}, true},
        {"\\style{+B}x\\style{-B}y",
         {style(StyleAction::Add, StyleLetter::Bold), text("x"),
          style(StyleAction::Remove, StyleLetter::Bold), text("y")},
         true},
        {"\\STYLE{~u}z", {style(StyleAction::Toggle, StyleLetter::Underline), text("z")}, true},
        {"\\style{*B}x", {text("x")}, false},
        {"\\style{+BB}x", {text("x")}, false},
        {"a\\\\b", {text("a\\b")}, true},
        {"a\\column{x}b", {text("a"), text("b")}, false},
        {"a\\hint{}b", {text("a"), text("b")}, false},
        {"a\\bogus{1}b", {text("a"), text("b")}, false},
        {"a\\hspace{12}b\\image{$1F}",
         {text("a"), number(ChunkCommand::HSpace, 12), text("b"), number(ChunkCommand::Image, 31)},
         true},
        {"a\\hspace{1x}", {text("a")}, false},
        // A backslash without both braces swallows the rest.
        {"ab\\color{clRed", {text("ab")}, true},
        {"ab\\colorclRed}cd", {text("ab")}, true},
        {"\\color{$0000FF}r\\color{255}g", {color(0xFF), text("r"), color(255), text("g")}, true},
        {"\\color{clNoSuchColour}n", {text("n")}, false},
        {"名称\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}",
         {text("名称"), column(), color(clTeal), hint("VARCHAR(40)")},
         true},
        {"", {}, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.markup);
        TFormatChunkList chunks;
        EXPECT_EQ(SplitPrettyText(QString::fromUtf8(c.markup), chunks), c.valid);
        EXPECT_EQ(chunks, c.chunks);
    }
}

TEST(PrettyTextTest, LeftOutCommandsAddNoChunkButHintsStay) {
    TFormatChunkList chunks;
    SplitPrettyText("ID\\column{}\\color{clTeal}\\HINT{INTEGER}", chunks,
                    {ChunkCommand::Color, ChunkCommand::Column, ChunkCommand::Hint});
    EXPECT_EQ(chunks, (TFormatChunkList{text("ID"), hint("INTEGER")}));
}

struct PlainCase {
    const char* markup;
    const char* plain;
};

TEST(PrettyTextTest, PlainTextIsTheTextChunksAlone) {
    const PlainCase cases[] = {
        {"ID\\column{}\\color{clTeal}\\HINT{INTEGER}", "ID"},
        {"\\color{clGreen}customers\\", "customers"},
        {"\\style{+B}x\\style{-B}y", "xy"},
        {"a\\\\b", "a\\b"},
        {"plain", "plain"},
        {"金额\\column{}\\color{clTeal}\\HINT{NUMERIC(18,2)}", "金额"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(PrettyTextPlain(QString::fromUtf8(c.markup)), QString::fromUtf8(c.plain));
    }
}

TEST(PrettyTextTest, ColourNamesAndNumbers) {
    EXPECT_EQ(StringToColor("clTeal"), clTeal);
    EXPECT_EQ(StringToColor("CLTEAL"), clTeal);
    EXPECT_EQ(StringToColor("clWindowText"), clWindowText);
    EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
    EXPECT_EQ(StringToColor("-16777208"), clWindowText);
    EXPECT_EQ(StringToColor("teal"), std::nullopt);
    EXPECT_EQ(StringToColor(""), std::nullopt);
    EXPECT_EQ(ColorOf(clTeal, QPalette()), QColor(0, 128, 128));
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(1, 2, 3));
    EXPECT_EQ(ColorOf(clWindowText, palette), QColor(1, 2, 3));
}

// Columns of the image holding a pixel of the colour.
std::vector<int> columnsWith(const QImage& image, QColor colour) {
    std::vector<int> found;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == colour) {
                found.push_back(x);
                break;
            }
    return found;
}

QImage drawEntry(const QString& markup, bool selected, QColor pen) {
    QImage image(300, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(pen);
    DrawPrettyText(painter, QRect(0, 0, 300, 30), markup, {TProposalColumn{}}, selected);
    return image;
}

TEST(PrettyTextTest, HintIsDrawnInTealInTheSecondColumn) {
    const QString entry = "ID\\column{}\\color{clTeal}\\HINT{INTEGER}";
    const QImage image = drawEntry(entry, false, Qt::black);
    const std::vector<int> teal = columnsWith(image, QColor(0, 128, 128));
    ASSERT_FALSE(teal.empty());
    EXPECT_GE(teal.front(), 100);
    const std::vector<int> black = columnsWith(image, Qt::black);
    ASSERT_FALSE(black.empty());
    EXPECT_LT(black.back(), 100);

    // A selected row keeps the selected-text colour the painter has.
    const QImage selected = drawEntry(entry, true, Qt::red);
    EXPECT_TRUE(columnsWith(selected, QColor(0, 128, 128)).empty());
    EXPECT_GE(columnsWith(selected, Qt::red).back(), 100);
}

TEST(PrettyTextTest, WidthFollowsColumnsAndStyles) {
    const QFont font = QApplication::font();
    const QFontMetrics regular(font);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const TProposalColumns one{TProposalColumn{}};
    EXPECT_EQ(PrettyTextWidth(font, "ID\\column{}\\color{clTeal}\\HINT{INTEGER}", one),
              100 + regular.horizontalAdvance("INTEGER"));
    // With one column a second column command changes nothing.
    EXPECT_EQ(PrettyTextWidth(font, "a\\column{}b\\column{}c", one),
              100 + regular.horizontalAdvance("b") + regular.horizontalAdvance("c"));
    EXPECT_EQ(PrettyTextWidth(font, "\\style{+B}x\\style{-B}y", one),
              bold.horizontalAdvance("x") + regular.horizontalAdvance("y"));
    EXPECT_EQ(PrettyTextWidth(font, "a\\hspace{7}b", one),
              regular.horizontalAdvance("a") + 7 + regular.horizontalAdvance("b"));
    EXPECT_EQ(PrettyTextWidth(font, "名称", {}), regular.horizontalAdvance("名称"));
}

}  // namespace
