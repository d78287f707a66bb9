// The program editor's editing keys offscreen, pressed as a user would: Return keeps the indent,
// Tab and Shift+Tab shift the selected lines with tabs kept two blanks wide, Alt+drag selects a
// column block that copy, cut, Delete and typing act on; with the editor tab's options End
// stops at the last non-blank first, the caret goes past the end of a line and what is typed
// there lands at its column, and dragging the scroll bar shows the top line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "workbench/code_editor.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class CodeEditorEditingTest : public ::testing::Test {
protected:
    CodeEditorEditingTest() {
        editor.setFont(QFont("Monospace", 10));
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.resize(500, 300);
        editor.show();
        editor.setFocus();
        QApplication::processEvents();
    }

    // The text with "|" marking the caret, or "[" and "]" a selection from "[" to "]".
    void setText(const QString& marked) {
        QString text = marked;
        const int caret = int(text.indexOf(u'|'));
        const int from = int(text.indexOf(u'['));
        text.remove(u'|');
        text.remove(u'[');
        const int to = int(text.indexOf(u']'));
        text.remove(u']');
        editor.setPlainText(text);
        QTextCursor cursor(editor.document());
        if (from >= 0) {
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(caret >= 0 ? caret : 0);
        }
        editor.setTextCursor(cursor);
    }

    // The text with the caret or the selection marked as setText takes them; blanks the caret
    // stands past the end of its line show as "·" before the "|".
    QString markedText() const {
        QString text = editor.toPlainText();
        const QTextCursor cursor = editor.textCursor();
        if (!cursor.hasSelection())
            return text.insert(cursor.position(), QString(editor.columnsPastEnd(), u'·') + u'|');
        text.insert(cursor.selectionEnd(), u']');
        return text.insert(cursor.selectionStart(), u'[');
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&editor, k, modifiers);
    }
    void keys(std::initializer_list<Qt::Key> pressed, Qt::KeyboardModifiers modifiers = {}) {
        for (Qt::Key k : pressed) key(k, modifiers);
    }

    // The viewport point of a 1-based line and 0-based column: the caret's place there.
    QPoint pointAt(int line, int column) const {
        const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + column);
        const QRect rect = editor.cursorRect(cursor);
        return {rect.left(), rect.center().y()};
    }

    // Alt+drag from one point to another, as the mouse sends it.
    void altDrag(QPoint from, QPoint to) {
        QWidget* viewport = editor.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier, to);
    }

    CodeEditor editor;
};

// What the editor tab turns on; each option is off by default.
constexpr CodeEditor::Options kTabOptions = CodeEditor::Option::EnhanceEndKey |
                                            CodeEditor::Option::ScrollPastEol |
                                            CodeEditor::Option::ShowScrollHint;

struct KeyCase {
    const char* name;
    const char* before;  // "|" the caret, "[" and "]" a selection
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;
};

const KeyCase kKeyCases[] = {
    {"Return after an indented line keeps its blanks", "  select *|", Qt::Key_Return,
     Qt::NoModifier, "  select *\n  |"},
    {"tabs stay tabs", "\t\tset @i = 1|", Qt::Key_Return, Qt::NoModifier, "\t\tset @i = 1\n\t\t|"},
    {"mixed blanks are copied as they are", " \t x|", Qt::Key_Enter, Qt::KeypadModifier,
     " \t x\n \t |"},
    {"a line without indent", "select|", Qt::Key_Return, Qt::NoModifier, "select\n|"},
    {"inside a line the rest moves down behind the indent", "  if @a|b", Qt::Key_Return,
     Qt::NoModifier, "  if @a\n  |b"},
    {"inside the indent only the blanks left of the caret count", "  |  x", Qt::Key_Return,
     Qt::NoModifier, "  \n  |  x"},
    {"Shift+Return as well", "    end|", Qt::Key_Return, Qt::ShiftModifier, "    end\n    |"},
    {"a selection is replaced by the line break", "  a[bc]d", Qt::Key_Return, Qt::NoModifier,
     "  a\n  |d"},
    {"Tab over a selection indents its lines", "[a\nb]\nc", Qt::Key_Tab, Qt::NoModifier,
     "[\ta\n\tb]\nc"},
    {"a selection inside one line indents that line", "select [x] from t", Qt::Key_Tab,
     Qt::NoModifier, "[\tselect x from t]"},
    {"a selection ending at column 1 leaves that line", "a\n[b\n]c", Qt::Key_Tab,
     Qt::NoModifier, "a\n[\tb\n]c"},
    {"Tab without a selection types a tab", "a|b", Qt::Key_Tab, Qt::NoModifier, "a\t|b"},
    {"Shift+Tab takes one tab or two blanks", "[\ta\n    b\n c\nd]", Qt::Key_Backtab,
     Qt::ShiftModifier, "[a\n  b\nc\nd]"},
    {"Shift+Tab takes one tab of several", "[\t\ta\n\t b]", Qt::Key_Backtab, Qt::ShiftModifier,
     "[\ta\n b]"},
    {"Shift+Tab without a selection unindents the caret's line", "a\n  b|c", Qt::Key_Backtab,
     Qt::ShiftModifier, "a\nb|c"},
};

TEST_F(CodeEditorEditingTest, IndentKeys) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        setText(QString::fromUtf8(c.before));
        const QString original = editor.toPlainText();
        key(c.key, c.modifiers);
        EXPECT_EQ(markedText(), QString::fromUtf8(c.after));
        // Each key is one step to undo.
        editor.undo();
        EXPECT_EQ(editor.toPlainText(), original);
    }
}

TEST_F(CodeEditorEditingTest, TabAndShiftTabReturnTheSelectedLines) {
    setText("[begin\n  set @i = 1\nend]\nprint @i");
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(markedText(), "[\t\tbegin\n\t\t  set @i = 1\n\t\tend]\nprint @i");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(markedText(), "[begin\nset @i = 1\nend]\nprint @i");
}

TEST_F(CodeEditorEditingTest, ReadOnlyEditorChangesNothing) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        setText(QString::fromUtf8(c.before));
        editor.setReadOnly(true);
        const QString original = editor.toPlainText();
        key(c.key, c.modifiers);
        EXPECT_EQ(editor.toPlainText(), original);
        editor.setReadOnly(false);
    }
}

TEST_F(CodeEditorEditingTest, TabsAreTwoBlanksWideInEveryFont) {
    for (const QFont& font : {QFont("Monospace", 10), QFont("Monospace", 16)}) {
        editor.setFont(font);
        EXPECT_DOUBLE_EQ(editor.tabStopDistance(), 2 * QFontMetricsF(font).horizontalAdvance(u' '));
    }
    setText("\tx\n  x");
    const QTextBlock tabbed = editor.document()->findBlockByNumber(0);
    const QTextBlock blanks = editor.document()->findBlockByNumber(1);
    EXPECT_EQ(tabbed.layout()->lineAt(0).cursorToX(1), blanks.layout()->lineAt(0).cursorToX(2));
    EXPECT_EQ(editor.toPlainText(), "\tx\n  x") << "the tab is kept";
}

// Lines of different lengths; the block spans columns 2 to 5 of lines 2 to 4.
const QString kBlockText = "select\n  id,\n  name_of,\n  x\nfrom t";

TEST_F(CodeEditorEditingTest, AltDragSelectsAColumnBlockAndCopyTakesIt) {
    setText(kBlockText);
    altDrag(pointAt(2, 2), pointAt(4, 2) + QPoint(pointAt(3, 5).x() - pointAt(3, 2).x(), 0));
    ASSERT_TRUE(editor.hasColumnSelection());
    EXPECT_EQ(editor.columnSelectionText(), "id,\nnam\nx");
    EXPECT_FALSE(editor.textCursor().hasSelection()) << "no running selection beside the block";
    // Each line's part is painted as selected.
    int painted = 0;
    for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
        if (s.cursor.hasSelection() &&
            s.format.background().color() == editor.palette().color(QPalette::Highlight))
            ++painted;
    EXPECT_EQ(painted, 3);

    QApplication::clipboard()->clear();
    key(Qt::Key_Control);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "id,\nnam\nx");
    EXPECT_TRUE(editor.hasColumnSelection()) << "copying keeps the block";
    EXPECT_EQ(editor.toPlainText(), kBlockText);
}

// The text and a block give each character as typed, a no-break space and a line separator
// too, only the ends of lines as line breaks; a copy of the block is what a copy of the same
// selection puts on the clipboard.
TEST_F(CodeEditorEditingTest, TheTextAndABlockAreAsTyped) {
    setText(QString::fromUtf8("x 'a\u00a0b'\nx 'c\u00a0d' -- e\u2028f"));
    EXPECT_EQ(editor.typedText(), QString::fromUtf8("x 'a\u00a0b'\nx 'c\u00a0d' -- e\u2028f"));
    altDrag(pointAt(1, 2), pointAt(2, 2) + QPoint(pointAt(1, 7).x() - pointAt(1, 2).x(), 0));
    ASSERT_TRUE(editor.hasColumnSelection());
    EXPECT_EQ(editor.columnSelectionText(), QString::fromUtf8("'a\u00a0b'\n'c\u00a0d'"));
    key(Qt::Key_C, Qt::ControlModifier);
    const QString blockCopy = QApplication::clipboard()->text();
    QTextCursor selection(editor.document());
    selection.setPosition(2);
    selection.setPosition(7, QTextCursor::KeepAnchor);
    editor.setTextCursor(selection);
    editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "'a b'");
    EXPECT_EQ(blockCopy, "'a b'\n'c d'");
}

TEST_F(CodeEditorEditingTest, AnEndBeforeTheStartSelectsTheSameBlock) {
    setText(kBlockText);
    altDrag(pointAt(4, 2) + QPoint(pointAt(3, 5).x() - pointAt(3, 2).x(), 0), pointAt(2, 2));
    EXPECT_EQ(editor.columnSelectionText(), "id,\nnam\nx");
}

struct BlockEditCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;      // "|" the caret
    const char* clipboard;  // what the key put there; null: left alone
};

const BlockEditCase kBlockEditCases[] = {
    {"Delete removes every line's part", Qt::Key_Delete, Qt::NoModifier,
     "select\n  |\n  e_of,\n  \nfrom t", nullptr},
    {"Backspace as well", Qt::Key_Backspace, Qt::NoModifier, "select\n  |\n  e_of,\n  \nfrom t",
     nullptr},
    {"cut removes it into the clipboard", Qt::Key_X, Qt::ControlModifier,
     "select\n  |\n  e_of,\n  \nfrom t", "id,\nnam\nx"},
    {"a typed character replaces it at its top left", Qt::Key_Z, Qt::NoModifier,
     "select\n  z|\n  e_of,\n  \nfrom t", nullptr},
};

TEST_F(CodeEditorEditingTest, EditsOfTheBlock) {
    for (const BlockEditCase& c : kBlockEditCases) {
        SCOPED_TRACE(c.name);
        setText(kBlockText);
        QApplication::clipboard()->setText("before");
        altDrag(pointAt(2, 2), pointAt(4, 2) + QPoint(pointAt(3, 5).x() - pointAt(3, 2).x(), 0));
        key(c.key, c.modifiers);
        EXPECT_EQ(markedText(), QString::fromUtf8(c.after));
        EXPECT_FALSE(editor.hasColumnSelection());
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard ? c.clipboard : "before");
        editor.undo();
        EXPECT_EQ(editor.toPlainText(), kBlockText) << "one step to undo";
    }
}

TEST_F(CodeEditorEditingTest, TheBlockEndsWithAClickADoubleClickAMoveOrAnEdit) {
    setText(kBlockText);
    const QPoint from = pointAt(2, 2), to = pointAt(3, 4);
    altDrag(from, to);
    ASSERT_TRUE(editor.hasColumnSelection());
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(editor.hasColumnSelection());

    altDrag(from, to);
    key(Qt::Key_Down);
    EXPECT_FALSE(editor.hasColumnSelection());
    EXPECT_EQ(editor.toPlainText(), kBlockText);

    altDrag(from, to);
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, Qt::AltModifier, to);
    EXPECT_FALSE(editor.hasColumnSelection()) << "a double click selects a word instead";
    EXPECT_EQ(editor.textCursor().selectedText(), "name_of");

    altDrag(from, to);
    editor.textCursor().insertText("x");
    EXPECT_FALSE(editor.hasColumnSelection());
    EXPECT_TRUE(editor.extraSelections().isEmpty()) << "nothing left painted";
}

TEST_F(CodeEditorEditingTest, ReadOnlyEditorCopiesTheBlockAndKeepsItsText) {
    setText(kBlockText);
    editor.setReadOnly(true);
    altDrag(pointAt(2, 2), pointAt(3, 4));
    EXPECT_EQ(editor.columnSelectionText(), "id\nna");
    key(Qt::Key_Delete);
    key(Qt::Key_Z);
    EXPECT_EQ(editor.toPlainText(), kBlockText);
}

// Past the end of a short line the block keeps its columns for the longer lines below.
TEST_F(CodeEditorEditingTest, ABlockReachesPastShortLines) {
    setText("ab\nabcdef\nabcdefgh");
    const int fiveColumns = pointAt(3, 6).x() - pointAt(3, 1).x();
    altDrag(pointAt(1, 1), QPoint(pointAt(1, 1).x() + fiveColumns, pointAt(3, 0).y()));
    EXPECT_EQ(editor.columnSelectionText(), "b\nbcdef\nbcdef");
}

// --- the editor tab's options ---

TEST_F(CodeEditorEditingTest, EndStopsAfterTheLastNonBlankThenAtTheLineEnd) {
    editor.setOptions(kTabOptions);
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

TEST_F(CodeEditorEditingTest, TheCaretGoesPastTheEndAndTypingLandsAtItsColumn) {
    editor.setOptions(kTabOptions);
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
TEST_F(CodeEditorEditingTest, AReadOnlyEditorAddsNoBlanks) {
    editor.setOptions(kTabOptions);
    setText("ab|");
    editor.setReadOnly(true);
    keys({Qt::Key_Right, Qt::Key_Right});
    EXPECT_EQ(editor.columnsPastEnd(), 0);
    QTest::keyClicks(&editor, "x");
    EXPECT_EQ(editor.toPlainText(), "ab");
    EXPECT_FALSE(editor.document()->isModified());
}

TEST_F(CodeEditorEditingTest, DraggingTheScrollBarShowsTheTopLine) {
    editor.setOptions(kTabOptions);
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
