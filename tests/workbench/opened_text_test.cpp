// A text shown in a real editor and stored again: unchanged it gives back its very bytes,
// changed it keeps the line breaks and the byte order mark it came with.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "platform/rtl/text_codec.h"
#include "workbench/opened_text.h"
#include "workbench/qt_text.h"

namespace {

TEST(OpenedTextTest, StoresWhatWasOpenedWithItsBytesAndLineBreaks) {
    const struct {
        const char* name;
        std::string bytes;
        std::string changed;  // stored after "x" is typed at the end
    } cases[] = {
        {"final LF", "a\nb\n", "a\nb\nx"},
        {"no final break", "a\nb", "a\nbx"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\nx"},
        {"mixed, the first break decides", "a\r\nb\nc", "a\r\nb\r\ncx"},
        {"lone CR", "a\rb", "a\nbx"},
        {"byte order mark", "\xEF\xBB\xBF" "a\r\n", "\xEF\xBB\xBF" "a\r\nx"},
        {"GB18030", "\xC4\xE3\xBA\xC3\n", "你好\nx"},
        {"empty", "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit editor;
        editor.setPlainText(toQString(rtl::decodeTextFile(c.bytes)));
        const OpenedText opened(c.bytes, fromQString(editor.toPlainText()));
        EXPECT_EQ(opened.toStore(fromQString(editor.toPlainText())), c.bytes);
        QTextCursor end(editor.document());
        end.movePosition(QTextCursor::End);
        end.insertText("x");
        EXPECT_EQ(opened.toStore(fromQString(editor.toPlainText())), c.changed);
        // Typed away and back: the text is what was opened again.
        end.deletePreviousChar();
        EXPECT_EQ(opened.toStore(fromQString(editor.toPlainText())), c.bytes);
    }
}

}  // namespace
