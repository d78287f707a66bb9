// The program editor with its gutter and debugger lines.
#include "workbench/code_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr int kGutterPadding = 4;

// A background across the whole width of one line. On a dark background (the execution
// line's green, the breakpoints' red) the line's text is painted white as well, by a second
// selection over the text: the highlighter's navy and maroon would not be readable there.
void appendLineSelections(QList<QTextEdit::ExtraSelection>& selections, const QTextBlock& block,
                          const QColor& color) {
    QTextEdit::ExtraSelection line;
    line.cursor = QTextCursor(block);
    line.format.setBackground(color);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    selections.append(line);
    if (color.lightness() >= 140 || block.length() <= 1) return;
    QTextEdit::ExtraSelection text;
    text.cursor = QTextCursor(block);
    text.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    text.format.setBackground(color);
    text.format.setForeground(Qt::white);
    selections.append(text);
}

int digitCount(int number) {
    int digits = 1;
    for (; number >= 10; number /= 10) ++digits;
    return digits;
}

// A red dot, centred in the glyph column at the height middle.
void drawBreakpointGlyph(QPainter& painter, int middle, int glyphSize) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 0, 0));
    painter.setBrush(kBreakpointLineColor);
    const int diameter = glyphSize * 2 / 3;
    painter.drawEllipse(kGutterPadding + (glyphSize - diameter) / 2, middle - diameter / 2,
                        diameter, diameter);
    painter.restore();
}

}  // namespace

class CodeEditorGutter final : public QWidget {
public:
    explicit CodeEditorGutter(CodeEditor& editor) : QWidget(&editor), m_editor(editor) {
        setObjectName("gutter");
        setCursor(Qt::ArrowCursor);
    }
    QSize sizeHint() const override { return {m_editor.gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor.paintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_editor.gutterClick(event->position().toPoint().y());
    }
    // The press did the work; the release belongs to the gutter too, not to the text.
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    CodeEditor& m_editor;
};

CodeEditor::CodeEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_gutter(new CodeEditorGutter(*this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateGutterArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::updateLineColors);
    connect(document(), &QTextDocument::contentsChange, this, &CodeEditor::documentContentsChange);
    m_characterCount = document()->characterCount();
    m_lineCount = document()->blockCount();
    updateGutterWidth();
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::SetExecutionLine(int line) {
    if (line == m_executionLine) return;
    m_executionLine = line;
    updateLineColors();
}

void CodeEditor::SetExecutionLineColor(const QColor& color) {
    if (color == m_executionLineColor) return;
    m_executionLineColor = color;
    if (m_executionLine > 0) updateLineColors();
}

// Takes effect with the next repaint of the lines, as breakpoints are toggled.
void CodeEditor::SetBreakpointLineColor(const QColor& color) { m_breakpointLineColor = color; }

void CodeEditor::setActiveLineColor(const QColor& color) {
    m_activeLineColor = color;
    updateLineColors();
}

void CodeEditor::AddBreakpointGlyph(int line) {
    if (line < 1 || line > blockCount()) return;
    m_breakpoints.insert(line);
    breakpointsMayHaveChanged();
}

void CodeEditor::ToggleEditorBreakpoint(int line, bool add) {
    if (line < 1 || line > blockCount()) return;
    if (add)
        m_breakpoints.insert(line);
    else
        m_breakpoints.erase(line);
    breakpointsMayHaveChanged();
    emit breakpointToggled(add ? line : -line);
}

bool CodeEditor::hasBreakpoint(int line) const { return m_breakpoints.count(line) > 0; }

QList<int> CodeEditor::breakpointLines() const {
    return QList<int>(m_breakpoints.begin(), m_breakpoints.end());
}

QWidget* CodeEditor::gutter() const { return m_gutter; }

// A glyph column as wide as a line is high, then the line numbers (at least two digits).
int CodeEditor::gutterWidth() const {
    const int digits = std::max(2, digitCount(blockCount()));
    return fontMetrics().height() + digits * fontMetrics().horizontalAdvance(u'9') +
           2 * kGutterPadding;
}

int CodeEditor::lineAtGutterY(int y) const {
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    for (; block.isValid(); block = block.next()) {
        const qreal bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && y >= top && y < bottom) return block.blockNumber() + 1;
        if (top > y) break;
        top = bottom;
    }
    return 0;
}

void CodeEditor::gutterClick(int y) {
    const int line = lineAtGutterY(y);
    if (line > 0) ToggleEditorBreakpoint(line, !hasBreakpoint(line));
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    updateGutterWidth();
}

// The gutter's digits are measured in the editor's font.
void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGutterWidth();
}

void CodeEditor::updateGutterWidth() {
    setViewportMargins(gutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void CodeEditor::updateGutterArea(const QRect& rect, int dy) {
    if (dy)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    if (rect.contains(viewport()->rect())) updateGutterWidth();
}

// Numbers sit on the baseline of their line's first row and glyphs in its middle, so both
// stay level with text whose Chinese fallback font makes the row taller.
void CodeEditor::paintGutter(QPaintEvent* event) {
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int glyphSize = fontMetrics().height();
    const int numberRight = m_gutter->width() - kGutterPadding;
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    for (; block.isValid() && top <= event->rect().bottom(); block = block.next()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= event->rect().top()) {
            const QTextLine row = block.layout()->lineAt(0);
            const qreal rowTop = top + (row.isValid() ? row.y() : 0);
            const qreal baseline = rowTop + (row.isValid() ? row.ascent() : fontMetrics().ascent());
            const qreal middle = rowTop + (row.isValid() ? row.height() : glyphSize) / 2;
            const int line = block.blockNumber() + 1;
            if (hasBreakpoint(line)) drawBreakpointGlyph(painter, qRound(middle), glyphSize);
            const QString number = QString::number(line);
            painter.drawText(
                QPointF(numberRight - fontMetrics().horizontalAdvance(number), baseline), number);
        }
        top += height;
    }
}

// The lines after an edit moved by the change in the line count; marks on deleted lines go.
// An edit that starts at a line's beginning moves that line's mark too (Enter at the start of
// a line pushes it down; deleting whole lines takes their marks).
void CodeEditor::documentContentsChange(int position, int charsRemoved, int charsAdded) {
    const int oldCharacterCount = m_characterCount;
    const int lineDelta = document()->blockCount() - m_lineCount;
    m_characterCount = document()->characterCount();
    m_lineCount = document()->blockCount();
    // Formats painted by the highlighter report the same range as removed and added.
    if (charsRemoved == charsAdded && lineDelta == 0) return;
    if (position == 0 && charsRemoved > 0 && charsRemoved >= oldCharacterCount - 1) {
        m_breakpoints.clear();  // the whole text was replaced
    } else if (lineDelta != 0) {
        const QTextBlock block = document()->findBlock(position);
        const int line = block.blockNumber() + 1;
        moveBreakpoints(position == block.position() ? line : line + 1, lineDelta);
    }
    breakpointsMayHaveChanged();
}

void CodeEditor::moveBreakpoints(int firstMovedLine, int lineDelta) {
    std::set<int> moved;
    for (int line : m_breakpoints) {
        if (line < firstMovedLine)
            moved.insert(line);
        else if (lineDelta > 0 || line >= firstMovedLine - lineDelta)
            moved.insert(line + lineDelta);
    }
    m_breakpoints = std::move(moved);
}

void CodeEditor::breakpointsMayHaveChanged() {
    const QList<int> lines = breakpointLines();
    if (lines == m_reportedBreakpoints) return;
    m_reportedBreakpoints = lines;
    updateLineColors();
    m_gutter->update();
    emit breakpointsChanged();
}

// One colour per line, so the line's winner alone shows.
void CodeEditor::updateLineColors() {
    const int caretLine = textCursor().blockNumber() + 1;
    std::set<int> lines(m_breakpoints);
    if (m_executionLine > 0) lines.insert(m_executionLine);
    lines.insert(caretLine);
    QList<QTextEdit::ExtraSelection> selections;
    for (int line : lines) {
        const QColor color = lineColor(line, caretLine);
        const QTextBlock block = blockOfLine(line);
        if (color.isValid() && block.isValid()) appendLineSelections(selections, block, color);
    }
    setExtraSelections(selections);
}

QColor CodeEditor::lineColor(int line, int caretLine) const {
    if (m_executionLineColor.isValid() && line == m_executionLine) return m_executionLineColor;
    if (m_breakpointLineColor.isValid() && hasBreakpoint(line)) return m_breakpointLineColor;
    if (m_activeLineColor.isValid() && line == caretLine) return m_activeLineColor;
    return {};
}

QTextBlock CodeEditor::blockOfLine(int line) const {
    return document()->findBlockByNumber(line - 1);
}
