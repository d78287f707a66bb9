// A text shown in a real editor and saved or stored again: saved unchanged it gives back its
// very bytes, changed it keeps the line breaks and the byte order mark it came with; stored
// into a column it is the UTF-8 text shown, with the line breaks it came with.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "platform/rtl/text_codec.h"
#include "workbench/opened_text.h"
#include "workbench/qt_text.h"

namespace {

TEST(OpenedTextTest, SavesWhatWasOpenedWithItsBytesAndStoresItsTextWithItsLineBreaks) {
    const struct {
        const char* name;
        std::string bytes;
        std::string changed;        // saved after "x" is typed at the end
        std::string column;         // stored unchanged
        std::string columnChanged;  // stored after "x" is typed at the end
    } cases[] = {
        {"final LF", "a\nb\n", "a\nb\nx", "a\nb\n", "a\nb\nx"},
        {"no final break", "a\nb", "a\nbx", "a\nb", "a\nbx"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\nx", "a\r\nb\r\n", "a\r\nb\r\nx"},
        {"mixed, the first break decides", "a\r\nb\nc", "a\r\nb\r\ncx", "a\r\nb\nc",
         "a\r\nb\r\ncx"},
        {"lone CR", "a\rb", "a\nbx", "a\rb", "a\nbx"},
        {"byte order mark", "\xEF\xBB\xBF" "a\r\n", "\xEF\xBB\xBF" "a\r\nx", "a\r\n", "a\r\nx"},
        {"GB18030", "\xC4\xE3\xBA\xC3\n", "你好\nx", "你好\n", "你好\nx"},
        {"GB18030 with CR LF", "\xC4\xE3\r\n\xBA\xC3", "你\r\n好x", "你\r\n好", "你\r\n好x"},
        {"empty", "", "x", "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit editor;
        editor.setPlainText(toQString(rtl::decodeTextFile(c.bytes)));
        const OpenedText opened(c.bytes, fromQString(editor.toPlainText()));
        const auto shown = [&] { return fromQString(editor.toPlainText()); };
        EXPECT_EQ(opened.toFile(shown()), c.bytes);
        EXPECT_EQ(opened.toColumn(shown()), c.column);
        QTextCursor end(editor.document());
        end.movePosition(QTextCursor::End);
        end.insertText("x");
        EXPECT_EQ(opened.toFile(shown()), c.changed);
        EXPECT_EQ(opened.toColumn(shown()), c.columnChanged);
        // Typed away and back: the text is what was opened again.
        end.deletePreviousChar();
        EXPECT_EQ(opened.toFile(shown()), c.bytes);
        EXPECT_EQ(opened.toColumn(shown()), c.column);
    }
}

}  // namespace
