// The search's view of a QPlainTextEdit: its text, its cursor and its undo steps.
#include "workbench/plain_text_search_editor.h"

#include <QPlainTextEdit>

PlainTextSearchEditor::PlainTextSearchEditor(QPlainTextEdit& editor)
    : m_editor(editor), m_cursor(editor.document()) {}

// toPlainText keeps every position: a paragraph end becomes one "\n", a no-break space a blank.
QString PlainTextSearchEditor::text() const { return m_editor.toPlainText(); }
int PlainTextSearchEditor::anchor() const { return m_editor.textCursor().anchor(); }
int PlainTextSearchEditor::caret() const { return m_editor.textCursor().position(); }

void PlainTextSearchEditor::setSelection(int anchor, int caret) {
    QTextCursor cursor = m_editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
}

void PlainTextSearchEditor::replaceRange(int start, int end, const QString& text) {
    m_cursor.setPosition(start);
    m_cursor.setPosition(end, QTextCursor::KeepAnchor);
    // A plain text's characters share one format; taking it from the cursor at every
    // replacement copies formats for a third of the time a replace-all takes.
    if (!m_formatKnown) {
        m_format = m_cursor.charFormat();
        m_formatKnown = true;
    }
    m_cursor.insertText(text, m_format);
}

// Each group is finished at its end, so the editor shows a replacement before the next
// question; joining keeps the whole search one undo step.
void PlainTextSearchEditor::beginUndoGroup() {
    if (m_joinNextGroup)
        m_cursor.joinPreviousEditBlock();
    else
        m_cursor.beginEditBlock();
    m_joinNextGroup = true;
}

void PlainTextSearchEditor::endUndoGroup() { m_cursor.endEditBlock(); }
