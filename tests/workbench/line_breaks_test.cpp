// The breaks a text editor turned into LF come back where the user left the lines alone.
#include "workbench/line_breaks.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "workbench/qt_text.h"

namespace {

TEST(LineBreaksTest, UntouchedBreaksKeepTheirKind) {
    struct Case {
        const char* what;
        const char* original;
        const char* edited;  // as the editor gives it back: every break one LF
        const char* restored;
    };
    const Case cases[] = {
        {"appended to the last line", "l1\r\nl2", "l1\nl2!", "l1\r\nl2!"},
        {"changed first line", "l1\r\nl2", "l1!\nl2", "l1!\r\nl2"},
        {"mixed, changed in the middle", "a\nb\r\nc\rd", "a\nb\nXc\nd", "a\nb\r\nXc\rd"},
        {"mixed, edits at both ends", "a\nb\r\nc\rd\r\ne", "A\nb\nc\nd\nE", "A\nb\r\nc\rd\r\nE"},
        {"mixed, edits on two inner lines", "a\r\nb\nc\rd\ne\r\nf", "a\nB\nc\nd\nE\nf",
         "a\r\nB\nc\rd\nE\r\nf"},
        {"a new line takes the first kind", "a\r\nb\nc", "a\nnew\nb\nc", "a\r\nnew\r\nb\nc"},
        {"a joined line keeps the break after it", "a\r\nb\nc", "ab\nc", "ab\nc"},
        {"a text without breaks gets LF", "one", "one\ntwo", "one\ntwo"},
        {"a break at the end", "a\r\n", "a!\n", "a!\r\n"},
        {"lone CR lines and an empty line", "x\r\ry", "x\n\ny!", "x\r\ry!"},
        {"the paragraph separator", "p\xE2\x80\xA9q", "p\nq!", "p\xE2\x80\xA9q!"},
        {"everything removed", "a\r\nb", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(fromQString(RestoreLineBreaks(QString::fromUtf8(k.original),
                                                QString::fromUtf8(k.edited))),
                  k.restored);
    }
}

// A script run without an editor reads as the editor tab shows it: what the editor itself
// holds after showing the text, each of its line ends one LF and every other character kept.
TEST(LineBreaksTest, EditorShownTextIsWhatAnEditorGivesBack) {
    const struct {
        const char* what;
        const char* text;
        const char* shown;
    } cases[] = {
        {"CR LF in a literal", "select 'a\r\nb' from t;\r\n", "select 'a\nb' from t;\n"},
        {"lone CR and LF", "a\rb\nc\r", "a\nb\nc\n"},
        {"CR CR LF", "a\r\r\nb", "a\n\nb"},
        {"LF CR", "a\n\rb", "a\n\nb"},
        {"a paragraph separator ends a line, a line separator stays", "p\u2029q\u2028r",
         "p\nq\u2028r"},
        {"frame marks end lines", "a\ufdd0b\ufdd1c", "a\nb\nc"},
        {"no-break spaces in a literal and a quoted name",
         "insert into \"t\u00a0b\" values ('a\u00a0b');",
         "insert into \"t\u00a0b\" values ('a\u00a0b');"},
        {"tabs, other controls and CJK stay", "\t\x01\xE4\xB8\xBB", "\t\x01\xE4\xB8\xBB"},
        {"empty", "", ""},
    };
    QPlainTextEdit editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(fromQString(TypedText(*editor.document())), c.shown);
        EXPECT_EQ(fromQString(EditorShownText(QString::fromUtf8(c.text))), c.shown);
    }
}

}  // namespace
