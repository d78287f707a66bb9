// The completion popup of an SQL editor: watches the editor's keys, opens its list window at the
// caret with what the context offers, forwards keys to the window while it is open, and writes
// the chosen entry into the editor as one undo step.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "workbench/sqledit/completion_input.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/completion_window.h"

class QKeyEvent;
class QTextCursor;
class QTimer;
class SqlSyntax;

class CompletionPopup : public QObject {
    Q_OBJECT

public:
    explicit CompletionPopup(QObject* parent = nullptr);
    ~CompletionPopup() override;

    // The editor property: detaches the previous editor and attaches this one.
    void setEditor(QPlainTextEdit* editor);
    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(m_editor.data()); }
    void AttachEditor(QPlainTextEdit* editor);
    void DetachEditor(QPlainTextEdit* editor);

    // The editor's highlighter words (identifier characters, keyword kinds); must outlive the
    // popup's use of it. Without one every word is an identifier and no alias resolves.
    void setSyntax(const SqlSyntax* syntax);

    CompletionLists& lists() { return m_lists; }
    CompletionState& state() { return m_state; }
    TSynCompletionOptions Options() const { return m_state.Options; }
    void setOptions(TSynCompletionOptions options);
    ObjectItemsHandler OnGetObjectItems;
    int Width = 260;
    int NbLinesInWindow = 8;
    QKeySequence ShortCut{Qt::CTRL | Qt::Key_Space};
    // With scoUseBuiltInTimer a typed "." opens the window only after this many milliseconds.
    int TimerInterval = 1000;
    // Openings by typing happen only while this holds; otherwise an open window is hidden.
    std::function<bool()> ApplicationActive = IsApplicationActive;
    // The timer of delayed openings; it exists only while scoUseBuiltInTimer is set.
    const QTimer* timer() const { return m_timer.get(); }
    static bool IsApplicationActive();

    // Opens at the caret; opening is the typed character, null for the shortcut.
    void OpenCompletion(QPlainTextEdit* editor, QChar opening = {});
    // Writes the selected entry (or all items) over the typed word; endChar is the word-break
    // character that closed the window, null for Tab, Enter or a double click.
    void ApplyCompletion(QChar endChar, bool allItems);
    void CloseCompletion();
    bool isOpen() const;
    CompletionPopupForm* form() const { return m_form.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void formChosen(bool allItems);
    void formCancelled();
    void formRefreshRequested();
    void timerTimeout();

private:
    struct Reports;

    bool isShortcut(const QKeyEvent* event) const;
    bool keyPressed(QPlainTextEdit* editor, QKeyEvent* event);
    void openByTyping(QPlainTextEdit* editor, QChar opening);
    void setBuiltInTimer(bool on);
    void stopTimer();
    bool windowKeyPressed(QKeyEvent* event);
    bool navigationKey(QKeyEvent* event);
    bool choiceKey(QKeyEvent* event);
    bool caretKey(QKeyEvent* event);
    bool textTyped(const QString& text);
    void cancel();
    QString replacementText(QChar endChar, bool allItems, const QString& selected) const;
    std::vector<ProposalEntry> entriesOfMode() const;
    bool caretInComment(const QTextCursor& cursor) const;
    bool initialFillEmpty() const;
    QPlainTextEdit* editorOf(QObject* watched) const;
    void startWordReports(QPlainTextEdit* editor);

    std::unique_ptr<CompletionPopupForm> m_form;
    std::unique_ptr<WordKinds> m_kinds;
    const SqlSyntax* m_syntax = nullptr;
    std::unique_ptr<Reports> m_reports;
    CompletionLists m_lists;
    CompletionState m_state;
    // Watched as objects: while an editor is destroyed it is no QPlainTextEdit any more, and
    // its last events (the focus it gives up) must not be taken for an editor's.
    struct AttachedEditor {
        QPointer<QObject> editor;
        QPointer<QObject> viewport;
    };
    bool isAttached(const QPlainTextEdit* editor) const;

    std::vector<AttachedEditor> m_attached;
    // Kept as an object for the same reason: comparing it with an editor being destroyed must
    // not cast that editor back to its class.
    QPointer<QObject> m_editor;
    std::unique_ptr<QTimer> m_timer;
    QChar m_timerOpening;  // the "." whose delayed opening is pending
};
