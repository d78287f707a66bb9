// The program editor offscreen: the gutter grows with the line numbers, a click in it toggles a
// breakpoint (also while read-only) and reports it, bookmarks are set and reached by their keys,
// marks follow inserted and deleted lines, a line's first mark decides whether it is painted as
// a breakpoint line, and the execution line outranks a breakpoint line in the colours.
#include "workbench/code_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "main_window_fixture.h"
#include "workbench/f_debug.h"

namespace {

// Each test gets its own editor, sized and shown, with the breakpoint line colour set before any
// mark exists. Geometry-based helpers such as gutterY and clickGutter depend on the widget having
// been shown and laid out.
class CodeEditorTest : public ::testing::Test {
protected:
    // processEvents lets the show and the first layout finish, so cursor rectangles and the gutter
    // width are real before a test reads them.
    CodeEditorTest() {
        editor.resize(500, 300);
        editor.SetBreakpointLineColor(kBreakpointLineColor);
        editor.show();
        QApplication::processEvents();
    }

    // Line k reads "print k", so a one-digit line has 7 characters and 8 with its newline. The
    // edit cases count columns and removed characters by these lengths.
    void setLines(int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i) lines << QStringLiteral("print %1").arg(i);
        editor.setPlainText(lines.join(u'\n'));
    }

    // The y in the gutter of the middle of a line: the gutter and the viewport share their
    // top, so viewport rows are gutter rows.
    int gutterY(int line) {
        const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
        // The middle of the caret rectangle at the block start is in viewport coordinates, which
        // the gutter shares.
        return editor.cursorRect(QTextCursor(block)).center().y();
    }
    void clickGutter(int line) {
        // The click lands halfway across the gutter, so it hits it at any gutter width.
        QTest::mouseClick(editor.gutter(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(editor.gutter()->width() / 2, gutterY(line)));
    }

    // The background the extra selections give the line, or an invalid colour. A line has one
    // full-width colour; the selection over its text, when there is one, repeats that colour.
    QColor background(int line) {
        // The first pass takes the colour of the line's full-width selection. The second pass
        // checks that each text-only selection on that line carries the same background.
        QColor color;
        int found = 0;
        for (const QTextEdit::ExtraSelection& selection : editor.extraSelections()) {
            if (selection.cursor.blockNumber() != line - 1) continue;
            if (selection.format.boolProperty(QTextFormat::FullWidthSelection)) {
                color = selection.format.background().color();
                ++found;
            }
        }
        for (const QTextEdit::ExtraSelection& selection : editor.extraSelections()) {
            if (selection.cursor.blockNumber() != line - 1 ||
                selection.format.boolProperty(QTextFormat::FullWidthSelection))
                continue;
            EXPECT_EQ(selection.format.background().color(), color) << "line " << line;
        }
        // More than one full-width selection on a line fails here, even when the colours agree.
        EXPECT_LE(found, 1) << "one colour per line";
        return color;
    }

    // The colour the line's text is painted in over its line colour; invalid for none.
    QColor textColor(int line) {
        // The first text-only selection on the line gives the foreground. A line painted only full
        // width has none, and the caller gets an invalid colour.
        for (const QTextEdit::ExtraSelection& selection : editor.extraSelections())
            if (selection.cursor.blockNumber() == line - 1 &&
                !selection.format.boolProperty(QTextFormat::FullWidthSelection))
                return selection.format.foreground().color();
        return {};
    }

    void placeCaret(int line, int column) {
        QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
        // The column is added to the block's start position, so column 0 is the first character of
        // the line.
        cursor.setPosition(cursor.position() + column);
        editor.setTextCursor(cursor);
    }
    void bookmarkKey(Qt::Key key, bool set) {
        // Ctrl+Shift with the key sets or clears a bookmark, and Ctrl alone jumps to it.
        QTest::keyClick(&editor, key,
                        set ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }

    // Inserts the text at a line and column, as typing or pasting there would.
    void replaceAt(int line, int column, int removed, const QString& text) {
        QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
        cursor.setPosition(cursor.position() + column);
        // KeepAnchor selects the removed characters, so insertText replaces them. The selection
        // may span newlines; for example, 8 characters from column 0 of "print 4" take the line
        // and its line break.
        cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

    // Only this one editor is used by every test of the fixture.
    CodeEditor editor;
};

TEST_F(CodeEditorTest, GutterWidensWithTheDigitsOfTheLineCount) {
    setLines(9);
    // Nine lines is the baseline, and 99 lines must give the same width.
    const int nine = editor.gutterWidth();
    setLines(99);
    EXPECT_EQ(editor.gutterWidth(), nine) << "two digits are always room";
    setLines(100);
    const int hundred = editor.gutterWidth();
    EXPECT_GT(hundred, nine);
    setLines(10000);
    EXPECT_GT(editor.gutterWidth(), hundred);
    // The width is computed at once, but the widget's resize only takes effect after events are
    // processed.
    QApplication::processEvents();
    EXPECT_EQ(editor.gutter()->width(), editor.gutterWidth());
    // The viewport starts right where the gutter ends, so the text is not covered.
    EXPECT_EQ(editor.viewport()->x(), editor.gutter()->x() + editor.gutter()->width());
}

TEST_F(CodeEditorTest, GutterClickTogglesTheLinesBreakpoint) {
    setLines(5);
    // breakpointToggled carries the line, positive when a mark is placed and negative when it is
    // removed. breakpointsChanged fires once per click.
    QSignalSpy toggled(&editor, &CodeEditor::breakpointToggled);
    QSignalSpy changed(&editor, &CodeEditor::breakpointsChanged);
    clickGutter(3);
    EXPECT_EQ(editor.breakpointLines(), QList<int>{3});
    clickGutter(5);
    EXPECT_EQ(editor.breakpointLines(), (QList<int>{3, 5}));
    clickGutter(3);
    EXPECT_EQ(editor.breakpointLines(), QList<int>{5});
    ASSERT_EQ(toggled.count(), 3);
    EXPECT_EQ(toggled[0][0].toInt(), 3);
    EXPECT_EQ(toggled[1][0].toInt(), 5);
    EXPECT_EQ(toggled[2][0].toInt(), -3);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(CodeEditorTest, ClickBelowTheLastLineTogglesNothing) {
    setLines(2);
    QSignalSpy toggled(&editor, &CodeEditor::breakpointToggled);
    // Three font heights below the middle of the last line lies past the text.
    const int below = gutterY(2) + 3 * editor.fontMetrics().height();
    // The click point must still be inside the gutter, or it would prove nothing.
    ASSERT_LT(below, editor.gutter()->height());
    // lineAtGutterY gives 0 where no line is.
    EXPECT_EQ(editor.lineAtGutterY(below), 0);
    QTest::mouseClick(editor.gutter(), Qt::LeftButton, Qt::NoModifier, QPoint(4, below));
    EXPECT_TRUE(editor.breakpointLines().isEmpty());
    EXPECT_EQ(toggled.count(), 0);
}

TEST_F(CodeEditorTest, ReadOnlyEditorStillTogglesBreakpoints) {
    setLines(4);
    editor.setReadOnly(true);
    editor.setFocus();
    // In read-only mode the typed "x" is refused; the text check below confirms it.
    QTest::keyClicks(&editor, "x");
    clickGutter(2);
    EXPECT_EQ(editor.breakpointLines(), QList<int>{2});
    // A breakpoint placed while read-only is still painted.
    EXPECT_EQ(background(2), kBreakpointLineColor);
    EXPECT_EQ(editor.document()->findBlockByNumber(0).text(), "print 1");
    editor.setReadOnly(false);
    clickGutter(2);
    EXPECT_TRUE(editor.breakpointLines().isEmpty());
}

TEST_F(CodeEditorTest, ProgrammaticTogglesAndLinesPastTheText) {
    setLines(3);
    QSignalSpy toggled(&editor, &CodeEditor::breakpointToggled);
    editor.ToggleEditorBreakpoint(2, true);
    editor.ToggleEditorBreakpoint(2, true);
    EXPECT_EQ(editor.breakpointLines(), QList<int>{2}) << "one mark per line";
    editor.ToggleEditorBreakpoint(4, true);
    editor.ToggleEditorBreakpoint(0, true);
    // AddBreakpointGlyph also ignores a line past the text.
    editor.AddBreakpointGlyph(9);
    EXPECT_EQ(editor.breakpointLines(), QList<int>{2});
    EXPECT_EQ(toggled.count(), 2) << "each toggle is passed on, lines past the text are not";
    editor.AddBreakpointGlyph(3);
    EXPECT_EQ(editor.breakpointLines(), (QList<int>{2, 3}));
    EXPECT_EQ(toggled.count(), 2) << "placing a glyph alone tells nothing to toggle";
}

struct EditCase {
    const char* name;
    int line;  // where the edit starts
    int column;
    int removed;  // characters removed from there
    const char* inserted;
    QList<int> expected;  // breakpoints were on lines 2, 4 and 6 of eight
};

const EditCase kEditCases[] = {
    {"Enter at the start of a marked line pushes it down", 2, 0, 0, "\n", {3, 5, 7}},
    {"Enter at the end of a line above", 1, 7, 0, "\n", {3, 5, 7}},
    {"Enter inside a marked line keeps its mark", 4, 3, 0, "\n", {2, 4, 7}},
    {"two lines pasted above everything", 1, 0, 0, "a\nb\n", {4, 6, 8}},
    {"typing on a line moves nothing", 4, 0, 0, "x", {2, 4, 6}},
    {"a whole marked line deleted", 4, 0, 8, "", {2, 5}},
    {"an unmarked line deleted", 3, 0, 8, "", {2, 3, 5}},
    {"a marked line joined to the one above", 3, 7, 1, "", {2, 5}},
    {"lines 2 to 4 deleted", 2, 0, 24, "", {3}},
    {"edit below the marks", 8, 0, 0, "\n\n", {2, 4, 6}},
};

TEST_F(CodeEditorTest, BreakpointsFollowInsertedAndDeletedLines) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        setLines(8);
        // The marks are placed before the spy exists, so only the edit's own change is counted.
        for (int line : {2, 4, 6}) editor.ToggleEditorBreakpoint(line, true);
        QSignalSpy changed(&editor, &CodeEditor::breakpointsChanged);
        replaceAt(c.line, c.column, c.removed, QString::fromUtf8(c.inserted));
        EXPECT_EQ(editor.breakpointLines(), c.expected);
        // A change is reported once when marks move or go, and not at all when the lines stay the
        // same.
        EXPECT_EQ(changed.count(), c.expected == QList<int>({2, 4, 6}) ? 0 : 1);
        // Moved marks keep their breakpoint colour on their new lines.
        for (int line : c.expected) EXPECT_EQ(background(line), kBreakpointLineColor);
    }
}

TEST_F(CodeEditorTest, UndoBringsAMovedMarkBack) {
    setLines(4);
    editor.ToggleEditorBreakpoint(3, true);
    replaceAt(1, 0, 0, "\n\n");
    EXPECT_EQ(editor.breakpointLines(), QList<int>{5});
    editor.undo();
    EXPECT_EQ(editor.breakpointLines(), QList<int>{3});
}

TEST_F(CodeEditorTest, NewTextDropsTheMarks) {
    setLines(4);
    editor.ToggleEditorBreakpoint(3, true);
    QSignalSpy changed(&editor, &CodeEditor::breakpointsChanged);
    // setPlainText removes every mark and reports that once.
    setLines(6);
    EXPECT_TRUE(editor.breakpointLines().isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CodeEditorTest, HighlighterFormatsMoveNoMarks) {
    setLines(4);
    editor.ToggleEditorBreakpoint(3, true);
    // What a highlighter does when it repaints the whole text.
    editor.document()->markContentsDirty(0, editor.document()->characterCount());
    // Marking the whole text dirty inserts or removes nothing, so the mark must stay on its line.
    EXPECT_EQ(editor.breakpointLines(), QList<int>{3});
}

TEST_F(CodeEditorTest, BookmarkKeysSetMoveClearAndReach) {
    setLines(6);
    const QString text = editor.toPlainText();
    placeCaret(3, 4);
    bookmarkKey(Qt::Key_1, true);
    // bookmarkLine is 1-based, and it gives 0 for an unset bookmark.
    EXPECT_EQ(editor.bookmarkLine(1), 3);
    placeCaret(5, 0);
    bookmarkKey(Qt::Key_1, false);
    EXPECT_EQ(editor.textCursor().blockNumber(), 2);
    EXPECT_EQ(editor.textCursor().positionInBlock(), 4) << "the column it was set at";

    // With Shift held the layout reports the digit's symbol.
    placeCaret(6, 2);
    bookmarkKey(Qt::Key_Exclam, true);
    EXPECT_EQ(editor.bookmarkLine(1), 6) << "set elsewhere, the bookmark moves";
    bookmarkKey(Qt::Key_0, true);
    // Key_ParenLeft is taken as digit 9, as the check of bookmark 9 shows.
    bookmarkKey(Qt::Key_ParenLeft, true);
    EXPECT_EQ(editor.bookmarkLine(0), 6);
    EXPECT_EQ(editor.bookmarkLine(9), 6) << "several bookmarks share a line";
    // Setting bookmark 1 again on the line where it already is clears it.
    bookmarkKey(Qt::Key_Exclam, true);
    EXPECT_EQ(editor.bookmarkLine(1), 0) << "set on its own line, the bookmark goes";

    placeCaret(1, 0);
    bookmarkKey(Qt::Key_1, false);
    EXPECT_EQ(editor.textCursor().blockNumber(), 0) << "an unset bookmark moves nothing";
    bookmarkKey(Qt::Key_9, false);
    EXPECT_EQ(editor.textCursor().blockNumber(), 5);

    // Read-only does not block bookmarks, and the digit key types nothing.
    editor.setReadOnly(true);
    placeCaret(2, 0);
    bookmarkKey(Qt::Key_2, true);
    EXPECT_EQ(editor.bookmarkLine(2), 2) << "bookmarks are no edit";
    EXPECT_EQ(editor.toPlainText(), text) << "no digit was typed";
    EXPECT_TRUE(editor.breakpointLines().isEmpty()) << "bookmarks are not breakpoints";
}

TEST_F(CodeEditorTest, BookmarksFollowEditsAndGoWithTheirLines) {
    setLines(6);
    placeCaret(4, 0);
    bookmarkKey(Qt::Key_3, true);
    QSignalSpy changed(&editor, &CodeEditor::breakpointsChanged);
    replaceAt(1, 0, 0, "\n\n");
    EXPECT_EQ(editor.bookmarkLine(3), 6);
    replaceAt(6, 0, 8, "");
    EXPECT_EQ(editor.bookmarkLine(3), 0) << "its line was deleted";
    placeCaret(2, 0);
    bookmarkKey(Qt::Key_3, true);
    setLines(6);
    EXPECT_EQ(editor.bookmarkLine(3), 0) << "a new text drops it";
    // Bookmark edits never emit breakpointsChanged.
    EXPECT_EQ(changed.count(), 0) << "bookmarks move no breakpoint";
}

// A line's marks keep the order they were placed in: a breakpoint placed first paints the line
// and the gutter click removes it; behind a bookmark it paints nothing and the click places it
// again.
TEST_F(CodeEditorTest, TheFirstMarkOfALineDecidesItsColourAndTheGutterClick) {
    // The first click places a breakpoint, so the breakpoint comes before the bookmark and paints
    // the line.
    setLines(5);
    QSignalSpy toggled(&editor, &CodeEditor::breakpointToggled);
    clickGutter(2);
    placeCaret(2, 0);
    bookmarkKey(Qt::Key_1, true);
    EXPECT_EQ(background(2), kBreakpointLineColor);
    // Because the breakpoint is the line's first mark, this click removes it (toggled gives -2)
    // and leaves the bookmark with no colour.
    clickGutter(2);
    EXPECT_FALSE(editor.hasBreakpoint(2));
    EXPECT_EQ(editor.bookmarkLine(1), 2);
    EXPECT_FALSE(background(2).isValid());

    // The breakpoint is now placed behind the bookmark, so the line stays unpainted.
    clickGutter(2);
    EXPECT_TRUE(editor.hasBreakpoint(2));
    EXPECT_FALSE(background(2).isValid()) << "the bookmark comes first";
    // With the bookmark first, the click places the breakpoint again instead of removing it. It
    // reports +2 a second time but does not add a second mark.
    clickGutter(2);
    EXPECT_TRUE(editor.hasBreakpoint(2));
    EXPECT_EQ(editor.breakpointLines(), QList<int>{2}) << "still one breakpoint mark";
    ASSERT_EQ(toggled.count(), 4);
    EXPECT_EQ(toggled[1][0].toInt(), -2);
    EXPECT_EQ(toggled[2][0].toInt(), 2);
    EXPECT_EQ(toggled[3][0].toInt(), 2);

    // Setting bookmark 1 on its own line clears it, leaving the breakpoint as the first mark.
    bookmarkKey(Qt::Key_1, true);  // the bookmark goes; the breakpoint is the first mark now
    EXPECT_EQ(background(2), kBreakpointLineColor);
    // The breakpoint is now first, so the click removes it.
    clickGutter(2);
    EXPECT_FALSE(editor.hasBreakpoint(2));
}

struct ColourCase {
    const char* name;
    int executionLine;
    QColor executionColour;
    QColor breakpointColour;
    QColor expected[4];  // lines 1 to 4; the breakpoint is on lines 2 and 3
};

// The execution colour wins on the same line, -1 means no execution line, and an invalid
// breakpoint colour leaves breakpoint lines unpainted.
const ColourCase kColourCases[] = {
    {"both colours set, execution on a breakpoint line",
     3,
     kExecutionLineColor,
     kBreakpointLineColor,
     {{}, kBreakpointLineColor, kExecutionLineColor, {}}},
    {"execution on a plain line",
     4,
     kExecutionLineColor,
     kBreakpointLineColor,
     {{}, kBreakpointLineColor, kBreakpointLineColor, kExecutionLineColor}},
    {"no execution colour yet: the breakpoint shows",
     3,
     {},
     kBreakpointLineColor,
     {{}, kBreakpointLineColor, kBreakpointLineColor, {}}},
    {"no execution line",
     -1,
     kExecutionLineColor,
     kBreakpointLineColor,
     {{}, kBreakpointLineColor, kBreakpointLineColor, {}}},
    {"no breakpoint colour", 1, kExecutionLineColor, {}, {kExecutionLineColor, {}, {}, {}}},
};

TEST_F(CodeEditorTest, ExecutionLineOutranksBreakpointLines) {
    // These pin the two constants: the execution line is green and the breakpoint line is red.
    EXPECT_EQ(kExecutionLineColor, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(kBreakpointLineColor, QColor(0xFF, 0x00, 0x00));
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.name);
        setLines(4);
        // The breakpoint colour is set before the marks, and the execution colour before the
        // execution line.
        editor.SetBreakpointLineColor(c.breakpointColour);
        editor.ToggleEditorBreakpoint(2, true);
        editor.ToggleEditorBreakpoint(3, true);
        editor.SetExecutionLineColor(c.executionColour);
        editor.SetExecutionLine(c.executionLine);
        for (int line = 1; line <= 4; ++line) {
            SCOPED_TRACE(line);
            EXPECT_EQ(background(line), c.expected[line - 1]);
        }
        // Clearing the execution line and its colour means the next case starts without them; its
        // setLines also drops the marks.
        editor.SetExecutionLine(-1);
        editor.SetExecutionLineColor({});
    }
}

TEST_F(CodeEditorTest, ExecutionLineMovesAndClears) {
    setLines(5);
    editor.SetExecutionLineColor(kExecutionLineColor);
    editor.SetExecutionLine(2);
    EXPECT_EQ(background(2), kExecutionLineColor);
    editor.SetExecutionLine(4);
    // When the execution line moves, the old line loses its colour.
    EXPECT_FALSE(background(2).isValid());
    EXPECT_EQ(background(4), kExecutionLineColor);
    editor.SetExecutionLine(-1);
    // With no execution line, no breakpoints and no caret colour, there are no extra selections at
    // all.
    EXPECT_TRUE(editor.extraSelections().isEmpty());
}

TEST_F(CodeEditorTest, CaretLineColourRanksBelowTheOthers) {
    setLines(3);
    const QColor caret(0xFF, 0xFF, 0xE0);
    // The caret line colour is in use only where no breakpoint or execution colour applies.
    editor.setActiveLineColor(caret);
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(1)));
    EXPECT_EQ(background(2), caret);
    // No foreground is set on the caret line.
    EXPECT_FALSE(textColor(2).isValid());  // a light line keeps the highlighter's colours
    editor.ToggleEditorBreakpoint(2, true);
    EXPECT_EQ(background(2), kBreakpointLineColor);
    // On a breakpoint line and on the execution line, the text is drawn white.
    EXPECT_EQ(textColor(2), QColor(Qt::white));  // readable on red
    editor.SetExecutionLineColor(kExecutionLineColor);
    editor.SetExecutionLine(2);
    EXPECT_EQ(background(2), kExecutionLineColor);
    EXPECT_EQ(textColor(2), QColor(Qt::white));
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(0)));
    EXPECT_EQ(background(1), caret);
}

// A program paused on a line with two breakpoints set. With VELMORA_SCREENSHOT_DIR set the
// editor is saved for a look.
TEST_F(CodeEditorTest, BreakpointsAndExecutionLineFitTheGutter) {
    // A fixed font and no wrapping give one row per block, so gutterY hits each line.
    editor.setFont(QFont("Monospace", 10));
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(560, 300);
    // Twelve lines and a final newline make 13 blocks, which is why "13" is the widest number.
    editor.setPlainText(
        "-- 订单汇总程序\n"
        "declare @total numeric(12,2), @count int\n"
        "set @count = 0\n"
        "while @count < 3\n"
        "begin\n"
        "  set @count = @count + 1\n"
        "  if @count = 2\n"
        "    print '第二轮'\n"
        "  else\n"
        "    print @count\n"
        "end\n"
        "print '完成'\n");
    // The breakpoints are clicked before the editor turns read-only.
    clickGutter(3);
    clickGutter(7);
    editor.SetExecutionLineColor(kExecutionLineColor);
    editor.SetExecutionLine(6);
    editor.setReadOnly(true);
    QApplication::processEvents();
    EXPECT_EQ(editor.breakpointLines(), (QList<int>{3, 7}));
    // The widest number fits beside the glyph column.
    const int numberWidth = editor.fontMetrics().horizontalAdvance("13");
    // The gutter less one font height, taken as the glyph column, must still fit "13".
    EXPECT_GE(editor.gutterWidth() - editor.fontMetrics().height(), numberWidth);
    const QImage shot = editor.grab().toImage();
    const QPoint glyph(editor.gutter()->x() + 4 + editor.fontMetrics().height() / 2,
                       editor.gutter()->y() + gutterY(3));
    EXPECT_EQ(shot.pixelColor(glyph), kBreakpointLineColor);

    // Without the variable the test ends here, and nothing is written.
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("code_editor.png")));
}

// Bookmarks beside a breakpoint and alone, and a column block over a select list. With
// VELMORA_SCREENSHOT_DIR set the editor is saved for a look.
TEST_F(CodeEditorTest, BookmarksAndAColumnBlockShow) {
    editor.setFont(QFont("Monospace", 10));
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(560, 260);
    editor.setPlainText(
        "-- 订单明细\n"
        "select o.id,\n"
        "       o.customer_id,\n"
        "       o.total,\n"
        "       o.created_at\n"
        "from orders o\n"
        "where o.total > 100\n"
        "\torder by o.id\n");
    clickGutter(4);
    placeCaret(4, 0);
    bookmarkKey(Qt::Key_1, true);
    placeCaret(7, 0);
    bookmarkKey(Qt::Key_2, true);
    QApplication::processEvents();
    // The point is the left edge of the caret at that column, centred vertically in the line.
    auto point = [this](int line, int column) {
        QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
        cursor.setPosition(cursor.position() + column);
        const QRect rect = editor.cursorRect(cursor);
        return QPoint(rect.left(), rect.center().y());
    };
    const QPoint from = point(2, 7), to = point(5, 9);
    // Alt held with the press starts a column selection.
    QTest::mousePress(editor.viewport(), Qt::LeftButton, Qt::AltModifier, from);
    // The move event is built by hand so it carries the held left button and Alt.
    QMouseEvent move(QEvent::MouseMove, to, editor.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QTest::mouseRelease(editor.viewport(), Qt::LeftButton, Qt::AltModifier, to);
    // Each row of the block gives "o.", and the rows are joined by '\n'.
    EXPECT_EQ(editor.columnSelectionText(), "o.\no.\no.\no.");
    QApplication::processEvents();

    const QImage shot = editor.grab().toImage();
    const int glyph = editor.fontMetrics().height();
    // The bookmark's tab, above its number, half a glyph right of the breakpoint's place.
    for (int line : {4, 7}) {
        SCOPED_TRACE(line);
        // The tab's point is half a glyph plus 2 pixels into the glyph column, and three tenths of
        // a glyph above the line's middle.
        const QPoint tab(editor.gutter()->x() + 4 + glyph / 2 + 2,
                         editor.gutter()->y() + gutterY(line) - glyph * 3 / 10);
        EXPECT_EQ(shot.pixelColor(tab), QColor(64, 128, 208));
    }
    const QPoint dot(editor.gutter()->x() + 4 + glyph / 4, editor.gutter()->y() + gutterY(4));
    EXPECT_EQ(shot.pixelColor(dot), kBreakpointLineColor) << "the breakpoint shows beside it";

    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("code_editor_marks.png")));
}

// The editor tab's editor passes each gutter toggle to its program's breakpoint list.
class CodeEditorInTabTest : public testing_support::MainWindowFixture {
protected:
    // Each test starts the main window before it runs.
    void SetUp() override { startWindow(); }
};

TEST_F(CodeEditorInTabTest, GutterTogglesReachTheProgram) {
    // The new button opens an editor tab, which must be a TF_debug holding an editor named
    // edt_text.
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    auto* editor = tab->findChild<CodeEditor*>("edt_text");
    ASSERT_NE(editor, nullptr);
    // The tab's editor is given the breakpoint line colour.
    EXPECT_EQ(editor->BreakpointLineColor(), kBreakpointLineColor);
    Tuser_fun* program = tab->registryEntry()->program.get();
    ASSERT_NE(program, nullptr);
    editor->setPlainText("declare @i int\nset @i = 1\nprint @i");
    QApplication::processEvents();
    const int y =
        editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(1))).center().y();
    QTest::mouseClick(editor->gutter(), Qt::LeftButton, Qt::NoModifier, QPoint(4, y));
    EXPECT_TRUE(IsBreakpointLine(program, 2));
    EXPECT_FALSE(IsBreakpointLine(program, 1));
    // A second click on the same line clears the program's breakpoint.
    QTest::mouseClick(editor->gutter(), Qt::LeftButton, Qt::NoModifier, QPoint(4, y));
    EXPECT_FALSE(IsBreakpointLine(program, 2));
}

// The editor of a new tab has the editing keys: Return keeps the indent, Tab shifts a
// selection, tabs are two blanks wide and Ctrl+Shift+digit sets a bookmark.
TEST_F(CodeEditorInTabTest, TheTabsEditorKeepsIndentsAndSetsBookmarks) {
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    auto* editor = tab->findChild<CodeEditor*>("edt_text");
    ASSERT_NE(editor, nullptr);
    // The tab stop is two space widths in the editor's font.
    EXPECT_DOUBLE_EQ(editor->tabStopDistance(),
                     2 * QFontMetricsF(editor->font()).horizontalAdvance(u' '));
    editor->setPlainText("begin\n  set @i = 1");
    editor->moveCursor(QTextCursor::End);
    // Return copies the two-blank indent of the previous line.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "print @i");
    EXPECT_EQ(editor->toPlainText(), "begin\n  set @i = 1\n  print @i");
    editor->selectAll();
    // With all text selected, Tab puts a tab character in front of each selected line.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), "\tbegin\n\t  set @i = 1\n\t  print @i");
    QTest::keyClick(editor, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->bookmarkLine(5), 3);
}

}  // namespace
