// The program editor of an editor tab: a plain text editor with a gutter of line numbers and
// breakpoint glyphs, and the execution line and the breakpoint lines painted behind the text.
#pragma once

#include <QColor>
#include <QList>
#include <QPlainTextEdit>
#include <set>

class CodeEditorGutter;

// The colours an editor tab gives its editor: breakpoint lines from the start, the execution
// line when debugging starts.
inline const QColor kBreakpointLineColor{255, 0, 0};
inline const QColor kExecutionLineColor{0, 128, 0};

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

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

    // Places one breakpoint mark on the line (a line past the text is ignored).
    void AddBreakpointGlyph(int line);
    // Adds or removes the line's mark, then passes the line on, negated for a removal.
    void ToggleEditorBreakpoint(int line, bool add);
    bool hasBreakpoint(int line) const;
    // Ascending; marks follow the text as lines are inserted and deleted above them.
    QList<int> breakpointLines() const;

    int gutterWidth() const;
    QWidget* gutter() const;
    // The line whose gutter row holds the gutter's y, or 0 below the last line.
    int lineAtGutterY(int y) const;
    // What a click in the gutter does: removes the line's mark or places one. Marks can be
    // toggled at any time, also while the editor is read-only for debugging.
    void gutterClick(int y);

signals:
    // A positive line got a breakpoint, a negative one lost it: what SetBreakpoint takes.
    void breakpointToggled(int signedLine);
    // The breakpoint lines differ from before: by a toggle or by an edit moving them.
    void breakpointsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CodeEditorGutter;
    void paintGutter(QPaintEvent* event);
    void updateGutterWidth();
    void updateGutterArea(const QRect& rect, int dy);
    void documentContentsChange(int position, int charsRemoved, int charsAdded);
    void moveBreakpoints(int firstMovedLine, int lineDelta);
    void breakpointsMayHaveChanged();
    void updateLineColors();
    QColor lineColor(int line, int caretLine) const;
    QTextBlock blockOfLine(int line) const;

    CodeEditorGutter* m_gutter;
    int m_executionLine = -1;
    QColor m_executionLineColor;
    QColor m_breakpointLineColor;
    QColor m_activeLineColor;
    std::set<int> m_breakpoints;
    QList<int> m_reportedBreakpoints;
    // The document before the change being reported, to tell how its lines moved.
    int m_characterCount = 1;
    int m_lineCount = 1;
};
