// The program editor with its gutter, its marks, its debugger lines and its editing keys.
#include "workbench/code_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <set>

#include "workbench/line_breaks.h"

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

// A bookmark: a blue tab with its number, right of the breakpoint's place.
void drawBookmarkGlyph(QPainter& painter, int left, int middle, int glyphSize, int number,
                       const QFont& font) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(left, middle - glyphSize * 0.45, glyphSize * 0.75, glyphSize * 0.9);
    painter.setPen(QColor(0, 64, 128));
    painter.setBrush(QColor(64, 128, 208));
    painter.drawRoundedRect(box, 2, 2);
    QFont small(font);
    small.setBold(true);
    small.setPointSizeF(std::max(5.0, font.pointSizeF() * 0.75));
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

// The blanks that open a line, tabs kept as they are.
QString leadingBlanks(const QString& text) {
    int length = 0;
    while (length < text.size() && (text[length] == u' ' || text[length] == u'\t')) ++length;
    return text.left(length);
}

// What Shift+Tab takes from the front of a line: one tab, or the blanks of one tab's width.
int unindentLength(const QString& text) {
    if (text.startsWith(u'\t')) return 1;
    int length = 0;
    while (length < CodeEditor::kTabWidth && length < text.size() && text[length] == u' ')
        ++length;
    return length;
}

// Ctrl+Shift+digit or Ctrl+digit: the digit, else -1. With Shift held most layouts report the
// digit's symbol, so the symbols of the US layout count as their digits.
int bookmarkDigit(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    if (!(event->modifiers() & Qt::ShiftModifier)) return -1;
    static constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit)
        if (key == int(kShiftedDigits[digit])) return digit;
    return -1;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Text a key puts into the line where the caret stands (a tab included).
bool isTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && (text[0].isPrint() || text[0] == u'\t') &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The key alone, the keypad's own flag aside.
bool plainKey(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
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
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::caretMoved);
    connect(document(), &QTextDocument::contentsChange, this, &CodeEditor::documentContentsChange);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &CodeEditor::showScrollHint);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &CodeEditor::hideScrollHint);
    m_characterCount = document()->characterCount();
    m_lineCount = document()->blockCount();
    applyTabWidth();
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
    const std::vector<Mark> before = m_marks;
    removeBreakpointMarks(line);
    m_marks.push_back({line});
    marksMayHaveChanged(before);
}

void CodeEditor::ToggleEditorBreakpoint(int line, bool add) {
    if (line < 1 || line > blockCount()) return;
    if (add) {
        AddBreakpointGlyph(line);
    } else {
        const std::vector<Mark> before = m_marks;
        removeBreakpointMarks(line);
        marksMayHaveChanged(before);
    }
    emit breakpointToggled(add ? line : -line);
}

void CodeEditor::removeBreakpointMarks(int line) {
    std::erase_if(m_marks, [line](const Mark& m) { return m.line == line && !m.isBookmark(); });
}

bool CodeEditor::hasBreakpoint(int line) const {
    return std::any_of(m_marks.begin(), m_marks.end(),
                       [line](const Mark& m) { return m.line == line && !m.isBookmark(); });
}

QList<int> CodeEditor::breakpointLines() const {
    QList<int> lines;
    for (const Mark& m : m_marks)
        if (!m.isBookmark()) lines.append(m.line);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

const CodeEditor::Mark* CodeEditor::firstMarkOf(int line) const {
    const auto found =
        std::find_if(m_marks.begin(), m_marks.end(), [line](const Mark& m) { return m.line == line; });
    return found == m_marks.end() ? nullptr : &*found;
}

void CodeEditor::toggleBookmark(int number) {
    if (number < 0 || number > 9) return;
    const QTextCursor caret = textCursor();
    const int line = caret.blockNumber() + 1;
    const std::vector<Mark> before = m_marks;
    const bool onThisLine = bookmarkLine(number) == line;
    std::erase_if(m_marks, [number](const Mark& m) { return m.bookmark == number; });
    if (!onThisLine) m_marks.push_back({line, number, caret.positionInBlock() + 1});
    marksMayHaveChanged(before);
}

void CodeEditor::gotoBookmark(int number) {
    const auto found = std::find_if(m_marks.begin(), m_marks.end(),
                                    [number](const Mark& m) { return m.bookmark == number; });
    if (found == m_marks.end()) return;
    const QTextBlock block = blockOfLine(found->line);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::min(found->column - 1, block.length() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

int CodeEditor::bookmarkLine(int number) const {
    for (const Mark& m : m_marks)
        if (m.bookmark == number) return m.line;
    return 0;
}

QWidget* CodeEditor::gutter() const { return m_gutter; }

// A glyph column as wide as a line is high with room for a bookmark beside the breakpoint,
// then the line numbers (at least two digits).
int CodeEditor::gutterWidth() const {
    const int digits = std::max(2, digitCount(blockCount()));
    return fontMetrics().height() * 3 / 2 + digits * fontMetrics().horizontalAdvance(u'9') +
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
    if (line <= 0) return;
    const Mark* first = firstMarkOf(line);
    ToggleEditorBreakpoint(line, !first || first->isBookmark());
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    updateGutterWidth();
}

// The gutter's digits and the tab stops are measured in the editor's font.
void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    applyTabWidth();
    updateGutterWidth();
}

void CodeEditor::applyTabWidth() {
    setTabStopDistance(kTabWidth * QFontMetricsF(font()).horizontalAdvance(u' '));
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
            paintMarks(painter, line, qRound(middle), glyphSize);
            const QString number = QString::number(line);
            painter.drawText(
                QPointF(numberRight - fontMetrics().horizontalAdvance(number), baseline), number);
        }
        top += height;
    }
}

// The breakpoint in the glyph column, the line's bookmarks half a glyph right of it, each
// drawn over the one before.
void CodeEditor::paintMarks(QPainter& painter, int line, int middle, int glyphSize) const {
    if (hasBreakpoint(line)) drawBreakpointGlyph(painter, middle, glyphSize);
    int left = kGutterPadding + glyphSize / 2;
    for (const Mark& m : m_marks) {
        if (m.line != line || !m.isBookmark()) continue;
        drawBookmarkGlyph(painter, left, middle, glyphSize, m.bookmark, font());
        left += glyphSize / 4;
    }
}

// The lines after an edit moved by the change in the line count; marks on deleted lines go.
// An edit that starts at a line's beginning moves that line's mark too (Enter at the start of
// a line pushes it down; deleting whole lines takes their marks).
void CodeEditor::documentContentsChange(int position, int charsRemoved, int charsAdded) {
    // Text added after the caret by another cursor leaves the caret inside its line.
    if (m_pastEnd > 0 && columnsPastEnd() == 0) setPastEnd(0);
    const int oldCharacterCount = m_characterCount;
    const int lineDelta = document()->blockCount() - m_lineCount;
    m_characterCount = document()->characterCount();
    m_lineCount = document()->blockCount();
    // Formats painted by the highlighter report the same range as removed and added.
    if (charsRemoved == charsAdded && lineDelta == 0) return;
    // The block was cut out of the text it selected: any edit ends it.
    clearColumnBlock();
    const std::vector<Mark> before = m_marks;
    if (position == 0 && charsRemoved > 0 && charsRemoved >= oldCharacterCount - 1) {
        m_marks.clear();  // the whole text was replaced
    } else if (lineDelta != 0) {
        const QTextBlock block = document()->findBlock(position);
        const int line = block.blockNumber() + 1;
        moveMarks(position == block.position() ? line : line + 1, lineDelta);
    }
    marksMayHaveChanged(before);
}

void CodeEditor::moveMarks(int firstMovedLine, int lineDelta) {
    std::vector<Mark> moved;
    for (Mark m : m_marks) {
        if (m.line >= firstMovedLine) {
            if (lineDelta < 0 && m.line < firstMovedLine - lineDelta) continue;  // deleted
            m.line += lineDelta;
        }
        moved.push_back(m);
    }
    m_marks = std::move(moved);
}

void CodeEditor::marksMayHaveChanged(const std::vector<Mark>& before) {
    if (m_marks == before) return;
    updateLineColors();
    m_gutter->update();
    const QList<int> lines = breakpointLines();
    if (lines == m_reportedBreakpoints) return;
    m_reportedBreakpoints = lines;
    emit breakpointsChanged();
}

// One colour per line, so the line's winner alone shows; the column block over them.
void CodeEditor::updateLineColors() {
    const int caretLine = textCursor().blockNumber() + 1;
    std::set<int> lines;
    for (const Mark& m : m_marks) lines.insert(m.line);
    if (m_executionLine > 0) lines.insert(m_executionLine);
    lines.insert(caretLine);
    QList<QTextEdit::ExtraSelection> selections;
    for (int line : lines) {
        const QColor color = lineColor(line, caretLine);
        const QTextBlock block = blockOfLine(line);
        if (color.isValid() && block.isValid()) appendLineSelections(selections, block, color);
    }
    for (const QTextCursor& part : columnBlockParts()) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = part;
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        selections.append(selection);
    }
    setExtraSelections(selections);
}

QColor CodeEditor::lineColor(int line, int caretLine) const {
    if (m_executionLineColor.isValid() && line == m_executionLine) return m_executionLineColor;
    if (m_breakpointLineColor.isValid()) {
        const Mark* first = firstMarkOf(line);
        if (first && !first->isBookmark()) return m_breakpointLineColor;
    }
    if (m_activeLineColor.isValid() && line == caretLine) return m_activeLineColor;
    return {};
}

QTextBlock CodeEditor::blockOfLine(int line) const {
    return document()->findBlockByNumber(line - 1);
}

// --- keys ---

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    if (m_columnBlock && columnBlockKey(event)) return;
    if (bookmarkKey(event) || endKey(event) || pastEndKey(event)) return;
    if (isTypedText(event) && !isReadOnly()) fillToCaret();
    // Any other key leaves the column past the end, also one that does not move the caret.
    if (!isModifierKey(event->key())) setPastEnd(0);
    if (editingKey(event)) return;
    QPlainTextEdit::keyPressEvent(event);
}

// Text from an input method is typed text as well.
void CodeEditor::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !isReadOnly()) fillToCaret();
    QPlainTextEdit::inputMethodEvent(event);
}

void CodeEditor::insertFromMimeData(const QMimeData* source) {
    if (!isReadOnly()) fillToCaret();
    QPlainTextEdit::insertFromMimeData(source);
}

// The End key stops after the line's last non-blank character first; pressed there it goes
// on to the end of the line. Shift+End selects the same way.
bool CodeEditor::endKey(QKeyEvent* event) {
    if (!(m_options & Option::EnhanceEndKey) || event->key() != Qt::Key_End || !keyboardCaret())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
    QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    qsizetype lastNonBlank = text.size();
    while (lastNonBlank > 0 && isBlank(text[lastNonBlank - 1])) --lastNonBlank;
    const bool atLastNonBlank = cursor.positionInBlock() == lastNonBlank && columnsPastEnd() == 0;
    const qsizetype column = atLastNonBlank ? text.size() : lastNonBlank;
    cursor.setPosition(cursor.block().position() + int(column),
                       modifiers & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                     : QTextCursor::MoveAnchor);
    setPastEnd(0);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// Bookmarks are no edit: they are set and reached in a read-only editor too.
bool CodeEditor::bookmarkKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const int digit = bookmarkDigit(event);
    if (digit < 0) return false;
    if (modifiers & Qt::ShiftModifier)
        toggleBookmark(digit);
    else
        gotoBookmark(digit);
    return true;
}

// Return keeps the line's indent; Tab indents the lines of a selection and Shift+Tab unindents
// them (the caret's line without a selection). True when the key was used.
bool CodeEditor::editingKey(QKeyEvent* event) {
    if (isReadOnly()) return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
            insertIndentedLineBreak();
            return true;
        case Qt::Key_Tab:
            if (modifiers != Qt::NoModifier || !textCursor().hasSelection()) return false;
            shiftSelectedLines(true);
            return true;
        case Qt::Key_Backtab:
            shiftSelectedLines(false);
            return true;
        default:
            return false;
    }
}

// The new line starts with the blanks that open the line left of the caret, as one undo step.
void CodeEditor::insertIndentedLineBreak() {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QString indent = leadingBlanks(cursor.block().text().left(cursor.positionInBlock()));
    cursor.insertBlock();
    cursor.insertText(indent);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Every line the selection touches, but not the line where it ends at column 1. With a
// selection, the shifted lines are selected whole afterwards, so the key can be pressed again.
void CodeEditor::shiftSelectedLines(bool indent) {
    const QTextCursor selection = textCursor();
    const QTextBlock first = document()->findBlock(selection.selectionStart());
    QTextBlock last = document()->findBlock(selection.selectionEnd());
    const bool endsAtLineStart =
        last != first && selection.selectionEnd() == last.position();
    if (endsAtLineStart) last = last.previous();
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        edit.setPosition(block.position());
        if (indent) {
            edit.insertText(QStringLiteral("\t"));
        } else {
            edit.setPosition(block.position() + unindentLength(block.text()),
                             QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        if (block == last) break;
    }
    edit.endEditBlock();
    if (!selection.hasSelection()) return;
    QTextCursor lines(first);
    const int end = endsAtLineStart ? last.next().position() : last.position() + last.length() - 1;
    lines.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(lines);
}

// --- caret past the end of a line ---

// Left, Right, Up, Down and Backspace past the end of a line; true when the key was used.
// Right at a line's end goes on into the blanks instead of to the next line.
bool CodeEditor::pastEndKey(QKeyEvent* event) {
    if (!(m_options & Option::ScrollPastEol) || !plainKey(event) || !keyboardCaret()) return false;
    const int pastEnd = columnsPastEnd();
    switch (event->key()) {
        case Qt::Key_Right: {
            const QTextCursor cursor = textCursor();
            if (cursor.hasSelection() || !cursor.atBlockEnd()) return false;
            setPastEnd(pastEnd + 1);
            m_verticalX = -1;
            return true;
        }
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            if (pastEnd == 0) return false;
            setPastEnd(pastEnd - 1);
            m_verticalX = -1;
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // A wrapped line has rows of its own: Qt's moves know them.
            if (lineWrapMode() != NoWrap || textCursor().hasSelection()) return false;
            moveVertically(event->key() == Qt::Key_Down);
            return true;
        default:
            return false;
    }
}

// The caret keeps its x from line to line, past the end of the shorter ones.
void CodeEditor::moveVertically(bool down) {
    const QTextBlock from = textCursor().block();
    const QTextBlock to = down ? from.next() : from.previous();
    if (!to.isValid()) return;
    const qreal x = m_verticalX >= 0 ? m_verticalX : caretX();
    const QTextLine row = to.layout()->lineAt(0);
    const int end = to.length() - 1;
    const qreal endX = row.isValid() ? row.cursorToX(end) : 0;
    QTextCursor cursor(to);
    int pastEnd = 0;
    if (x > endX) {
        cursor.setPosition(to.position() + end);
        pastEnd = qRound((x - endX) / blankWidth());
    } else if (row.isValid()) {
        cursor.setPosition(to.position() + row.xToCursor(x));
    }
    m_placingCaret = true;
    setTextCursor(cursor);
    m_placingCaret = false;
    ensureCursorVisible();
    setPastEnd(pastEnd);
    m_verticalX = x;
}

// The caret's x inside its line's layout, past the end included.
qreal CodeEditor::caretX() const {
    const QTextCursor cursor = textCursor();
    const QTextLine row = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    const qreal x = row.isValid() ? row.cursorToX(cursor.positionInBlock()) : 0;
    return x + columnsPastEnd() * blankWidth();
}

qreal CodeEditor::blankWidth() const {
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u' '));
}

// A read-only editor has no caret: its keys scroll the text.
bool CodeEditor::keyboardCaret() const {
    return textInteractionFlags() & Qt::TextSelectableByKeyboard;
}

// Kept only while the caret stays at the end of its line with nothing selected.
int CodeEditor::columnsPastEnd() const {
    if (m_pastEnd == 0) return 0;
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() || !cursor.atBlockEnd() ? 0 : m_pastEnd;
}

int CodeEditor::caretColumn() const {
    return textCursor().positionInBlock() + columnsPastEnd() + 1;
}

// Only where the horizontal scroll bar can still show the caret: the width of the longest
// line, or of the window when that is wider.
void CodeEditor::setPastEnd(int blanks) {
    if (blanks > 0) {
        const QTextCursor cursor = textCursor();
        if (cursor.hasSelection() || !cursor.atBlockEnd()) blanks = 0;
        const QScrollBar* bar = horizontalScrollBar();
        const qreal caretContentX = cursorRect().left() + bar->value();
        const qreal room = bar->maximum() + viewport()->width() - caretContentX - 2;
        blanks = std::min(blanks, std::max(0, int(room / blankWidth())));
    }
    if (blanks == m_pastEnd) return;
    m_pastEnd = blanks;
    // Qt's caret stays at the line's end: it is hidden while the editor draws its own.
    setCursorWidth(m_pastEnd > 0 ? 0 : 1);
    if (m_pastEnd > 0) {
        QScrollBar* bar = horizontalScrollBar();
        const QRect caret = pastEndCaretRect();
        if (caret.right() >= viewport()->width())
            bar->setValue(bar->value() + caret.right() - viewport()->width() + 1);
    }
    viewport()->update();
}

// The blanks up to the caret, typed before the text that comes there.
void CodeEditor::fillToCaret() {
    const int blanks = columnsPastEnd();
    if (blanks == 0) return;
    setPastEnd(0);
    QTextCursor cursor = textCursor();
    cursor.insertText(QString(blanks, u' '));
    setTextCursor(cursor);
}

// A move that the editor did not make itself leaves the column past the end.
void CodeEditor::caretMoved() {
    if (m_placingCaret) return;
    setPastEnd(0);
    m_verticalX = -1;
}

QRect CodeEditor::pastEndCaretRect() const {
    const QRect atEnd = cursorRect();
    const int x = atEnd.left() + qRound(m_pastEnd * blankWidth());
    return QRect(x, atEnd.top(), 1, atEnd.height());
}

void CodeEditor::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (columnsPastEnd() == 0 || !hasFocus()) return;
    QPainter painter(viewport());
    painter.fillRect(pastEndCaretRect(), palette().color(QPalette::Text));
}

// The caret past the end shows only in the focused editor, as Qt's own.
void CodeEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (m_pastEnd > 0) viewport()->update();
}

void CodeEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (m_pastEnd > 0) viewport()->update();
}

// A click right of a line's end puts the caret where it was clicked.
void CodeEditor::placePastEndAt(const QPoint& viewportPos) {
    if (!keyboardCaret()) return;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !cursor.atBlockEnd()) return;
    const QRect atEnd = cursorRect();
    if (viewportPos.y() < atEnd.top() || viewportPos.y() > atEnd.bottom()) return;
    setPastEnd(qRound((viewportPos.x() - atEnd.left()) / blankWidth()));
}

// --- scroll hint ---

// Beside the scroll bar, level with the mouse that drags it.
void CodeEditor::showScrollHint(int value) {
    if (!(m_options & Option::ShowScrollHint)) return;
    if (!m_scrollHint) {
        m_scrollHint = new QLabel(this, Qt::ToolTip);
        m_scrollHint->setObjectName("scroll_hint");
        m_scrollHint->setForegroundRole(QPalette::ToolTipText);
        m_scrollHint->setBackgroundRole(QPalette::ToolTipBase);
        m_scrollHint->setAutoFillBackground(true);
        m_scrollHint->setMargin(3);
    }
    // The bar counts rows, which are lines unless lines wrap.
    const int line = document()->findBlockByLineNumber(value).blockNumber() + 1;
    m_scrollHint->setText(QStringLiteral("首行:%1").arg(line));
    m_scrollHint->adjustSize();
    const QScrollBar* bar = verticalScrollBar();
    const QPoint barTopLeft = bar->mapToGlobal(QPoint(0, 0));
    const int y = std::clamp(QCursor::pos().y() - m_scrollHint->height() / 2, barTopLeft.y(),
                             barTopLeft.y() + std::max(0, bar->height() - m_scrollHint->height()));
    m_scrollHint->move(barTopLeft.x() - m_scrollHint->width() - 4, y);
    m_scrollHint->show();
}

void CodeEditor::hideScrollHint() {
    if (m_scrollHint) m_scrollHint->hide();
}

// --- column block ---

// Alt with the left button starts a column block instead of a selection of running text.
void CodeEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier)) {
        const ColumnPoint point = columnPointAt(event->position());
        m_columnBlock = ColumnBlock{point, point};
        m_columnDragging = true;
        setTextCursor(cursorAtColumnPoint(point));
        updateLineColors();
        event->accept();
        return;
    }
    clearColumnBlock();
    QPlainTextEdit::mousePressEvent(event);
    if ((m_options & Option::ScrollPastEol) && event->button() == Qt::LeftButton &&
        event->modifiers() == Qt::NoModifier)
        placePastEndAt(event->position().toPoint());
}

// The second press of a double click selects a word of running text: no block beside it.
void CodeEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    clearColumnBlock();
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void CodeEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!m_columnDragging || !(event->buttons() & Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    m_columnBlock->end = columnPointAt(event->position());
    setTextCursor(cursorAtColumnPoint(m_columnBlock->end));
    updateLineColors();
    event->accept();
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_columnDragging) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    m_columnDragging = false;
    event->accept();
}

// Past the end of a short line the point keeps its x, so longer lines below still get the
// columns the mouse reached.
CodeEditor::ColumnPoint CodeEditor::columnPointAt(const QPointF& viewportPos) const {
    const QTextBlock block = cursorForPosition(viewportPos.toPoint()).block();
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    return {block.blockNumber(), std::max<qreal>(0, viewportPos.x() - geometry.left())};
}

QTextCursor CodeEditor::cursorAtColumnPoint(const ColumnPoint& point) const {
    const QTextBlock block = document()->findBlockByNumber(point.line);
    QTextCursor cursor(block);
    const QTextLine row = block.layout() ? block.layout()->lineAt(0) : QTextLine();
    if (row.isValid()) cursor.setPosition(block.position() + row.xToCursor(point.x));
    return cursor;
}

QList<QTextCursor> CodeEditor::columnBlockParts() const {
    QList<QTextCursor> parts;
    if (!m_columnBlock) return parts;
    const ColumnPoint& a = m_columnBlock->anchor;
    const ColumnPoint& b = m_columnBlock->end;
    const qreal left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    for (int line = std::min(a.line, b.line); line <= std::max(a.line, b.line); ++line) {
        QTextCursor part = cursorAtColumnPoint({line, left});
        part.setPosition(cursorAtColumnPoint({line, right}).position(), QTextCursor::KeepAnchor);
        parts.append(part);
    }
    return parts;
}

QString CodeEditor::typedText() const { return TypedText(*document()); }

QString CodeEditor::columnSelectionText() const {
    QStringList lines;
    for (const QTextCursor& part : columnBlockParts()) lines.append(part.selectedText());
    return lines.join(u'\n');
}

// The clipboard gets a block as it gets a selection's copy: a no-break space a plain one, a
// line separator a break.
QString CodeEditor::columnCopyText() const {
    QString text = columnSelectionText();
    return text.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n');
}

// Copy keeps the block; cut, Delete and Backspace remove it; typed text replaces it at its top
// left. Any other key ends the block and does its usual work. True when the key was used.
bool CodeEditor::columnBlockKey(QKeyEvent* event) {
    if (isModifierKey(event->key())) return false;
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(columnCopyText());
        return true;
    }
    const bool cut = event->matches(QKeySequence::Cut);
    if (cut) QApplication::clipboard()->setText(columnCopyText());
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text[0].isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!isReadOnly() && (cut || erase || typed)) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        removeColumnBlock();
        cursor = textCursor();
        if (typed) cursor.insertText(text);
        cursor.endEditBlock();
        setTextCursor(cursor);
        return true;
    }
    clearColumnBlock();
    return cut;
}

// Removes every line's part and leaves the caret at the block's top left.
void CodeEditor::removeColumnBlock() {
    const QList<QTextCursor> parts = columnBlockParts();
    if (parts.isEmpty()) return;
    // Cursors keep their places while the parts above them go.
    for (QTextCursor part : parts) part.removeSelectedText();
    QTextCursor caret = parts.front();
    caret.clearSelection();
    clearColumnBlock();
    setTextCursor(caret);
}

void CodeEditor::clearColumnBlock() {
    if (!m_columnBlock) return;
    m_columnBlock.reset();
    m_columnDragging = false;
    updateLineColors();
}
