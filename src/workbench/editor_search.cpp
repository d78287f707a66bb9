// The search commands of the main window over the active editor.
#include "workbench/editor_search.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>

#include "workbench/command_guard.h"
#include "workbench/confirm_replace_dialog.h"
#include "workbench/plain_text_search_editor.h"
#include "workbench/text_replace_dialog.h"

EditorSearch::EditorSearch(QWidget* window, std::function<QPlainTextEdit*()> activeEditor)
    : QObject(window), m_window(window), m_activeEditor(std::move(activeEditor)) {}

EditorSearch::~EditorSearch() = default;

void EditorSearch::connectActions(QAction* actSearch, QAction* actSearchReplace,
                                  QAction* actSearchNext) {
    connect(actSearch, &QAction::triggered, this, &EditorSearch::actSearchExecute);
    connect(actSearchReplace, &QAction::triggered, this, &EditorSearch::actSearchReplaceExecute);
    connect(actSearchNext, &QAction::triggered, this, &EditorSearch::actSearchNextExecute);
}

void EditorSearch::actSearchExecute() { ShowSearchDialog(false); }
void EditorSearch::actSearchReplaceExecute() { ShowSearchDialog(true); }

namespace {

void fillDialog(TTextSearchDialog& dialog, const SearchState& state, const QString& selected) {
    dialog.setSearchBackwards(state.backwards);
    dialog.setSearchCaseSensitive(state.caseSensitive);
    dialog.setSearchFromCursor(state.fromCursor);
    dialog.setSearchInSelectionOnly(state.selectedOnly);
    dialog.setSearchRegularExpression(state.regularExpression);
    dialog.setSearchText(selected.isEmpty() ? state.searchText : selected);
    dialog.setSearchTextHistory(state.searchHistory);
    if (auto* replace = dynamic_cast<TTextReplaceDialog*>(&dialog)) {
        replace->setReplaceText(state.replaceText);
        replace->setReplaceTextHistory(state.replaceHistory);
    }
    dialog.setSearchWholeWords(state.wholeWords);
}

void readDialog(const TTextSearchDialog& dialog, SearchState& state) {
    state.backwards = dialog.SearchBackwards();
    state.caseSensitive = dialog.SearchCaseSensitive();
    state.fromCursor = dialog.SearchFromCursor();
    state.selectedOnly = dialog.SearchInSelectionOnly();
    state.wholeWords = dialog.SearchWholeWords();
    state.regularExpression = dialog.SearchRegularExpression();
    state.searchText = dialog.SearchText();
    state.searchHistory = dialog.SearchTextHistory();
    if (const auto* replace = dynamic_cast<const TTextReplaceDialog*>(&dialog)) {
        state.replaceText = replace->ReplaceText();
        state.replaceHistory = replace->ReplaceTextHistory();
    }
}

}  // namespace

void EditorSearch::ShowSearchDialog(bool replace) {
    m_state.foundBefore = false;
    QPlainTextEdit* editor = m_activeEditor();
    if (!editor) return;
    std::unique_ptr<TTextSearchDialog> dialog =
        replace ? std::make_unique<TTextReplaceDialog>(m_window)
                : std::make_unique<TTextSearchDialog>(m_window);
    fillDialog(*dialog, m_state, OneLineSelection(PlainTextSearchEditor(*editor)));
    if (dialog->exec() != QDialog::Accepted) return;
    readDialog(*dialog, m_state);
    if (m_state.searchText.isEmpty()) return;
    SearchInEditor(*editor, replace);
    m_state.fromCursor = true;
}

void EditorSearch::actSearchNextExecute() {
    QPlainTextEdit* editor = m_activeEditor();
    if (!editor) return;
    PlainTextSearchEditor target(*editor);
    RunGuarded([&] { SearchNextInEditor(m_state, target, [] { QApplication::beep(); }); });
}

// A read-only editor (every editor while a tab debugs) is searched but never changed.
void EditorSearch::SearchInEditor(QPlainTextEdit& editor, bool replace) {
    PlainTextSearchEditor target(editor);
    const ReplacePrompt prompt = [this, &editor](const QString& searchText,
                                                 const QString& replaceText, int start) {
        return edt_textReplaceText(editor, searchText, replaceText, start);
    };
    RunGuarded([&] {
        ::SearchInEditor(m_state, target, replace && !editor.isReadOnly(), prompt,
                         [] { QApplication::beep(); });
    });
    m_confirm.reset();
}

ReplaceAction EditorSearch::edt_textReplaceText(QPlainTextEdit& editor,
                                                const QString& searchText,
                                                const QString& replaceText, int start) {
    if (searchText == replaceText) return ReplaceAction::Skip;
    QTextCursor at(editor.document());
    at.setPosition(start);
    const QRect line = editor.cursorRect(at);
    const QPoint topLeft = editor.viewport()->mapToGlobal(line.topLeft());
    const int lineHeight = editor.fontMetrics().height();
    const QRect area(editor.mapToGlobal(QPoint(0, 0)), editor.size());
    if (!m_confirm) m_confirm = std::make_unique<TConfirmReplaceDialog>(m_window);
    m_confirm->PrepareShow(area, topLeft.x(), topLeft.y(), topLeft.y() + lineHeight, replaceText);
    switch (m_confirm->exec()) {
        case TConfirmReplaceDialog::mrYes: return ReplaceAction::Replace;
        case TConfirmReplaceDialog::mrNo: return ReplaceAction::Skip;
        case TConfirmReplaceDialog::mrYesToAll: return ReplaceAction::ReplaceAll;
        default: return ReplaceAction::Cancel;
    }
}
