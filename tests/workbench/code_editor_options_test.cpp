// The editor tab's editor options offscreen, keys pressed as a user would: End stops at the last
// non-blank first, the caret goes past the end of a line and what is typed there lands at its
// column, and dragging the scroll bar shows the top line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "workbench/code_editor.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class CodeEditorOptionsTest : public ::testing::Test {
protected:
    CodeEditor editor;

    CodeEditorOptionsTest() {
        editor.setFont(QFont("Monospace", 10));
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.setOptions(CodeEditor::Option::EnhanceEndKey | CodeEditor::Option::ScrollPastEol |
                          CodeEditor::Option::ShowScrollHint);
        editor.resize(500, 300);
        editor.show();
        editor.setFocus();
        QApplication::processEvents();
    }

    // The text with "|" marking the caret.
    void setText(const QString& marked) {
        QString text = marked;
        const int caret = int(text.indexOf(u'|'));
        text.remove(u'|');
        editor.setPlainText(text);
        QTextCursor cursor(editor.document());
        cursor.setPosition(std::max(caret, 0));
        editor.setTextCursor(cursor);
    }

    // The text with the caret marked, a selection from "[" to "]"; blanks past the end of the
    // caret's line are shown as "·" before the "|".
    QString markedText() const {
        QString text = editor.toPlainText();
        const QTextCursor cursor = editor.textCursor();
        if (cursor.hasSelection()) {
            text.insert(cursor.selectionEnd(), u']');
            return text.insert(cursor.selectionStart(), u'[');
        }
        return text.insert(cursor.position(), QString(editor.columnsPastEnd(), u'·') + u'|');
    }

    void keys(std::initializer_list<Qt::Key> pressed, Qt::KeyboardModifiers modifiers = {}) {
        for (Qt::Key k : pressed) QTest::keyClick(&editor, k, modifiers);
    }
};

TEST_F(CodeEditorOptionsTest, EndStopsAfterTheLastNonBlankThenAtTheLineEnd) {
    const struct {
        const char* text;
        int presses;
        const char* expected;
    } cases[] = {
        {"|ab cd  \nx", 1, "ab cd|  \nx"},
        {"|ab cd  \nx", 2, "ab cd  |\nx"},
        {"|ab cd  \nx", 3, "ab cd|  \nx"},
        {"ab cd  |\nx", 1, "ab cd|  \nx"},
        {"a|b\t\t", 1, "ab|\t\t"},
        {"|abc", 1, "abc|"},
        {"|abc", 2, "abc|"},
        {"  |  ", 1, "|    "},
        {"  |  ", 2, "    |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setText(QString::fromUtf8(c.text));
        for (int i = 0; i < c.presses; ++i) keys({Qt::Key_End});
        EXPECT_EQ(markedText(), QString::fromUtf8(c.expected));
    }
    // Shift+End selects to the same places.
    setText("|ab  ");
    keys({Qt::Key_End}, Qt::ShiftModifier);
    EXPECT_EQ(markedText(), "[ab]  ");
    keys({Qt::Key_End}, Qt::ShiftModifier);
    EXPECT_EQ(markedText(), "[ab  ]");

    // Without the option End goes to the line's end at once.
    editor.setOptions({});
    setText("|ab  ");
    keys({Qt::Key_End});
    EXPECT_EQ(markedText(), "ab  |");
}

TEST_F(CodeEditorOptionsTest, TheCaretGoesPastTheEndAndTypingLandsAtItsColumn) {
    const struct {
        const char* text;
        std::vector<Qt::Key> moves;
        const char* moved;
        const char* typed;  // after typing "x"
    } cases[] = {
        {"ab|\ncd", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, "ab···|\ncd", "ab   x|\ncd"},
        {"ab|", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, "ab·|", "ab x|"},
        {"ab|", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Backspace}, "ab·|", "ab x|"},
        {"ab|", {Qt::Key_Right, Qt::Key_Home}, "|ab", "x|ab"},
        // Up and Down keep the column across a shorter line, and back on a longer one.
        {"abcdef|\nab\nabcdefgh", {Qt::Key_Down}, "abcdef\nab····|\nabcdefgh",
         "abcdef\nab    x|\nabcdefgh"},
        {"abcdef|\nab\nabcdefgh", {Qt::Key_Down, Qt::Key_Down}, "abcdef\nab\nabcdef|gh",
         "abcdef\nab\nabcdefx|gh"},
        {"ab\n\nabcd|", {Qt::Key_Up, Qt::Key_Up}, "ab··|\n\nabcd", "ab  x|\n\nabcd"},
        {"ab|", {Qt::Key_Right, Qt::Key_Right, Qt::Key_End}, "ab|", "abx|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setText(QString::fromUtf8(c.text));
        for (Qt::Key k : c.moves) keys({k});
        EXPECT_EQ(markedText(), QString::fromUtf8(c.moved));
        QTest::keyClicks(&editor, "x");
        EXPECT_EQ(markedText(), QString::fromUtf8(c.typed));
        // The padding and the text are undone together with the typing.
        editor.undo();
        EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.text).remove(u'|'));
    }

    // The status bar's column counts the blanks past the end.
    setText("ab|");
    keys({Qt::Key_Right, Qt::Key_Right});
    EXPECT_EQ(editor.caretColumn(), 5);

    // Pasted text and input-method text go to the column as well.
    setText("ab|");
    keys({Qt::Key_Right});
    QApplication::clipboard()->setText("yz");
    editor.paste();
    EXPECT_EQ(markedText(), "ab yz|");
    keys({Qt::Key_Right});
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(&editor, &commit);
    EXPECT_EQ(markedText(), QStringLiteral("ab yz 中|"));

    // A click right of a line's end puts the caret there.
    setText("ab|\ncd");
    const QRect end = editor.cursorRect();
    const int blank = QFontMetrics(editor.font()).horizontalAdvance(u' ');
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {},
                      QPoint(end.left() + 4 * blank, end.center().y()));
    EXPECT_EQ(markedText(), "ab····|\ncd");

    // Without the option Right at the end goes on to the next line.
    editor.setOptions({});
    setText("ab|\ncd");
    keys({Qt::Key_Right});
    EXPECT_EQ(markedText(), "ab\n|cd");
}

// A read-only editor (every editor while a session debugs) has no caret to move past the end
// and adds no blanks.
TEST_F(CodeEditorOptionsTest, AReadOnlyEditorAddsNoBlanks) {
    setText("ab|");
    editor.setReadOnly(true);
    keys({Qt::Key_Right, Qt::Key_Right});
    EXPECT_EQ(editor.columnsPastEnd(), 0);
    QTest::keyClicks(&editor, "x");
    EXPECT_EQ(editor.toPlainText(), "ab");
    EXPECT_FALSE(editor.document()->isModified());
}

TEST_F(CodeEditorOptionsTest, DraggingTheScrollBarShowsTheTopLine) {
    QStringList lines;
    for (int i = 1; i <= 200; ++i) lines << QString::number(i);
    editor.setPlainText(lines.join(u'\n'));
    QApplication::processEvents();
    QScrollBar* bar = editor.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(40);
    ASSERT_NE(editor.scrollHint(), nullptr);
    EXPECT_TRUE(editor.scrollHint()->isVisible());
    EXPECT_EQ(editor.scrollHint()->text(), QStringLiteral("首行:41"));
    EXPECT_EQ(editor.cursorForPosition(QPoint(0, 0)).blockNumber() + 1, 41);
    bar->setSliderPosition(120);
    EXPECT_EQ(editor.scrollHint()->text(), QStringLiteral("首行:121"));
    bar->setSliderDown(false);
    EXPECT_FALSE(editor.scrollHint()->isVisible());

    // Without the option no hint comes up.
    CodeEditor plain;
    plain.setPlainText(lines.join(u'\n'));
    plain.resize(300, 200);
    plain.show();
    QApplication::processEvents();
    plain.verticalScrollBar()->setSliderDown(true);
    plain.verticalScrollBar()->setSliderPosition(40);
    EXPECT_EQ(plain.scrollHint(), nullptr);
    plain.verticalScrollBar()->setSliderDown(false);
}

}  // namespace
