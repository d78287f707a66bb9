// The search's view of a QPlainTextEdit.
#pragma once

#include <QTextCharFormat>
#include <QTextCursor>

#include "workbench/search_engine.h"

class QPlainTextEdit;

// One object per search: its undo groups join into one undo step of the editor's document.
class PlainTextSearchEditor final : public SearchEditor {
public:
    explicit PlainTextSearchEditor(QPlainTextEdit& editor);

    QString text() const override;
    int anchor() const override;
    int caret() const override;
    void setSelection(int anchor, int caret) override;
    void replaceRange(int start, int end, const QString& text) override;
    void beginUndoGroup() override;
    void endUndoGroup() override;

private:
    QPlainTextEdit& m_editor;
    // Edits go through a cursor of their own: moving the editor's cursor would scroll and
    // lay out the text at every replacement.
    QTextCursor m_cursor;
    bool m_joinNextGroup = false;
    QTextCharFormat m_format;
    bool m_formatKnown = false;
};
