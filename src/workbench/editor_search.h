// Search and replace in the active editor tab's editor: the main window's search state, its
// three actions and the dialogs they open.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "workbench/search_engine.h"

class QAction;
class QPlainTextEdit;
class QWidget;
class TConfirmReplaceDialog;

class EditorSearch : public QObject {
    Q_OBJECT

public:
    // `activeEditor` gives the editor of the active page's editor tab, or null when the
    // active page holds none. The dialogs belong to `window`.
    EditorSearch(QWidget* window, std::function<QPlainTextEdit*()> activeEditor);
    ~EditorSearch() override;

    // Ctrl+F, Ctrl+R and F3 (the actions' enabling stays with their owner).
    void connectActions(QAction* actSearch, QAction* actSearchReplace, QAction* actSearchNext);

    void ShowSearchDialog(bool replace);
    void actSearchNextExecute();

    SearchState& state() { return m_state; }

private:
    void actSearchExecute();
    void actSearchReplaceExecute();
    void SearchInEditor(QPlainTextEdit& editor, bool replace);
    // The answer for one occurrence of a prompting replace, asked beside it.
    ReplaceAction edt_textReplaceText(QPlainTextEdit& editor, const QString& searchText,
                                      const QString& replaceText, int start);

    QWidget* m_window;
    std::function<QPlainTextEdit*()> m_activeEditor;
    SearchState m_state;
    // Lives from the first question of a replace to its end.
    std::unique_ptr<TConfirmReplaceDialog> m_confirm;
};
