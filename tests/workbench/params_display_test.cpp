// The parameter hint's text: items joined by blanks with the current one toggled bold, read
// back through the markup splitter as the window would draw it.
#include <gtest/gtest.h>

#include "workbench/sqledit/pretty_text.h"

static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The text drawn bold: every text chunk while the bold toggles leave bold on.
QString boldText(const QString& markup) {
    TFormatChunkList chunks;
    EXPECT_TRUE(SplitPrettyText(markup, chunks));
    bool bold = false;
    QString text;
    for (const TFormatChunk& c : chunks) {
        if (c.command == ChunkCommand::Style && c.letter == StyleLetter::Bold)
            bold = c.action == StyleAction::Toggle ? !bold : c.action == StyleAction::Add;
        else if (c.command == ChunkCommand::Text && bold)
            text += c.text;
    }
    EXPECT_FALSE(bold) << "bold must be switched off again";
    return text;
}

TEST(ParamsDisplayText, JoinsItemsAndMarksTheCurrentOne) {
    struct Case {
        QStringList items;
        int current;
        QString markup;
        QString bold;
    };
    const Case cases[] = {
        {{"a INTEGER", "b VARCHAR(10)", "c DATE"},
         1,
         "a INTEGER \\style{~B}b VARCHAR(10)\\style{~B} c DATE",
         "b VARCHAR(10)"},
        {{"x", "y"}, 0, "\\style{~B}x\\style{~B} y", "x"},
        {{"x", "y"}, 1, "x \\style{~B}y\\style{~B}", "y"},
        {{"only"}, 0, "\\style{~B}only\\style{~B}", "only"},
        {{"x", "y"}, 2, "x y", ""},
        {{"x", "y"}, -1, "x y", ""},
        {{}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.join('|').toStdString() + " @" + std::to_string(c.current));
        const QString markup = ParamsDisplayText(c.items, c.current);
        EXPECT_EQ(markup, c.markup);
        EXPECT_EQ(PrettyTextPlain(markup), c.items.join(' '));
        EXPECT_EQ(boldText(markup), c.bold);
    }
}

}  // namespace
