// The program editor of an editor tab: a plain text editor with a gutter of line numbers,
// breakpoint and bookmark glyphs, the execution line and the breakpoint lines painted behind the
// text, auto-indent, block indent with Tab and Shift+Tab, column selection by Alt+drag, and on
// request an End key that stops at the last non-blank, a caret that goes past the end of a line
// and a hint of the top line while the scroll bar is dragged.
#pragma once

#include <QColor>
#include <QFlags>
#include <QList>
#include <QPlainTextEdit>
#include <optional>
#include <vector>

class CodeEditorGutter;
class QLabel;

// The colours an editor tab gives its editor: breakpoint lines from the start, the execution
// line when debugging starts.
inline const QColor kBreakpointLineColor{255, 0, 0};
inline const QColor kExecutionLineColor{0, 128, 0};

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    // Off by default: the designers' SQL editors keep the plain keys.
    enum class Option {
        // End goes after the last non-blank character first, and to the line's end from there.
        EnhanceEndKey = 1,
        // Right, Up, Down and a click may leave the caret past the end of a line; what is typed
        // there goes to that column, the blanks before it added with it.
        ScrollPastEol = 2,
        // Dragging the vertical scroll bar shows the line that would be the top one.
        ShowScrollHint = 4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

    void setOptions(Options options) { m_options = options; }
    Options options() const { return m_options; }
    // The caret's 1-based column, counting the blanks it stands past the end of its line.
    int caretColumn() const;
    // How far the caret stands past the end of its line, in blanks; 0 inside the text.
    int columnsPastEnd() const;
    // The hint shown while the scroll bar is dragged; null before the first drag.
    QLabel* scrollHint() const { return m_scrollHint; }

    // Lines are 1-based; -1 is no execution line. Lines do not follow edits: the debugger
    // sets it anew at every pause.
    void SetExecutionLine(int line);
    int ExecutionLine() const { return m_executionLine; }
    // An invalid colour paints nothing, like no colour at all.
    void SetExecutionLineColor(const QColor& color);
    QColor ExecutionLineColor() const { return m_executionLineColor; }
    void SetBreakpointLineColor(const QColor& color);
    QColor BreakpointLineColor() const { return m_breakpointLineColor; }
    // The caret line's background, below the execution and breakpoint lines; none by default.
    void setActiveLineColor(const QColor& color);

    // Tabs are kept as typed and stand for this many blanks.
    static constexpr int kTabWidth = 2;

    // Places one breakpoint mark on the line, after the line's other marks (a line past the
    // text is ignored).
    void AddBreakpointGlyph(int line);
    // Adds or removes the line's breakpoint mark, then passes the line on, negated for a removal.
    void ToggleEditorBreakpoint(int line, bool add);
    bool hasBreakpoint(int line) const;
    // Ascending; marks follow the text as lines are inserted and deleted above them.
    QList<int> breakpointLines() const;

    // Bookmarks 0 to 9, one line each, set by Ctrl+Shift+digit and reached by Ctrl+digit.
    // Setting a bookmark on the line that has it clears it; elsewhere it moves there.
    void toggleBookmark(int number);
    void gotoBookmark(int number);
    // The bookmark's line, 0 when it is not set.
    int bookmarkLine(int number) const;

    // The text as typed: each line ended by a line break, a no-break space and a line
    // separator inside a line kept (toPlainText gives a blank and a break for them).
    QString typedText() const;

    // The block Alt+drag selected, its lines' parts as typed joined by line breaks; empty for
    // none.
    bool hasColumnSelection() const { return m_columnBlock.has_value(); }
    QString columnSelectionText() const;

    int gutterWidth() const;
    QWidget* gutter() const;
    // The line whose gutter row holds the gutter's y, or 0 below the last line.
    int lineAtGutterY(int y) const;
    // What a click in the gutter does: removes the line's breakpoint when it is the line's
    // first mark, else places one. Marks can be toggled at any time, also while the editor is
    // read-only for debugging.
    void gutterClick(int y);

signals:
    // A positive line got a breakpoint, a negative one lost it: what SetBreakpoint takes.
    void breakpointToggled(int signedLine);
    // The breakpoint lines differ from before: by a toggle or by an edit moving them.
    void breakpointsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A breakpoint (bookmark -1) or a bookmark with the column it was set at.
    struct Mark {
        int line = 0;
        int bookmark = -1;
        int column = 1;
        bool isBookmark() const { return bookmark >= 0; }
        bool operator==(const Mark&) const = default;
    };
    // A point of a column block: a line (0-based) and an x inside the line's layout, so the
    // block keeps its place across lines of tabs and wide characters.
    struct ColumnPoint {
        int line = 0;
        qreal x = 0;
    };
    struct ColumnBlock {
        ColumnPoint anchor, end;
    };

    friend class CodeEditorGutter;
    void paintGutter(QPaintEvent* event);
    void paintMarks(QPainter& painter, int line, int middle, int glyphSize) const;
    void updateGutterWidth();
    void updateGutterArea(const QRect& rect, int dy);
    void applyTabWidth();
    void documentContentsChange(int position, int charsRemoved, int charsAdded);
    void moveMarks(int firstMovedLine, int lineDelta);
    void marksMayHaveChanged(const std::vector<Mark>& before);
    const Mark* firstMarkOf(int line) const;
    void removeBreakpointMarks(int line);
    void updateLineColors();
    QColor lineColor(int line, int caretLine) const;
    QTextBlock blockOfLine(int line) const;

    bool bookmarkKey(QKeyEvent* event);
    bool endKey(QKeyEvent* event);
    bool editingKey(QKeyEvent* event);
    void insertIndentedLineBreak();
    void shiftSelectedLines(bool indent);

    // Past the end of a line: the caret is drawn and typed at by the editor itself, Qt's own
    // caret standing at the line's end.
    bool pastEndKey(QKeyEvent* event);
    bool keyboardCaret() const;
    void moveVertically(bool down);
    qreal caretX() const;
    qreal blankWidth() const;
    void setPastEnd(int blanks);
    void fillToCaret();
    void caretMoved();
    QRect pastEndCaretRect() const;
    void placePastEndAt(const QPoint& viewportPos);

    void showScrollHint(int value);
    void hideScrollHint();

    ColumnPoint columnPointAt(const QPointF& viewportPos) const;
    QTextCursor cursorAtColumnPoint(const ColumnPoint& point) const;
    // Each line's part of the block as a selection, top to bottom.
    QList<QTextCursor> columnBlockParts() const;
    bool columnBlockKey(QKeyEvent* event);
    QString columnCopyText() const;
    void removeColumnBlock();
    void clearColumnBlock();

    CodeEditorGutter* m_gutter;
    Options m_options;
    int m_pastEnd = 0;
    // The x that Up and Down keep, across short lines; negative when a move of another kind
    // came between.
    qreal m_verticalX = -1;
    // Set while the editor moves the caret itself, so the move keeps the column past the end.
    bool m_placingCaret = false;
    QLabel* m_scrollHint = nullptr;
    int m_executionLine = -1;
    QColor m_executionLineColor;
    QColor m_breakpointLineColor;
    QColor m_activeLineColor;
    // In the order they were placed: a line's first mark decides whether it is painted as a
    // breakpoint line and what a gutter click does.
    std::vector<Mark> m_marks;
    QList<int> m_reportedBreakpoints;
    std::optional<ColumnBlock> m_columnBlock;
    bool m_columnDragging = false;
    // The document before the change being reported, to tell how its lines moved.
    int m_characterCount = 1;
    int m_lineCount = 1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CodeEditor::Options)
