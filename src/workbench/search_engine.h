// The search and replace of an editor's text, with a plain and a regular-expression engine,
// over a small interface to the editor so that it runs and is tested without a widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// What the search needs of an editor. Positions count the UTF-16 units of text(), as the
// editor's own positions do; a line end counts one.
class SearchEditor {
public:
    virtual ~SearchEditor() = default;
    virtual QString text() const = 0;
    // The selection runs from the anchor to the caret; the caret may lie before the anchor.
    virtual int anchor() const = 0;
    virtual int caret() const = 0;
    virtual void setSelection(int anchor, int caret) = 0;
    // The caret is placed by setSelection afterwards; until then it may lie anywhere.
    virtual void replaceRange(int start, int end, const QString& text) = 0;
    // The replacements made between begin and end undo as one step, joined with the groups
    // that came before them in the same search.
    virtual void beginUndoGroup() = 0;
    virtual void endUndoGroup() = 0;

    int selectionStart() const { return qMin(anchor(), caret()); }
    int selectionEnd() const { return qMax(anchor(), caret()); }
};

// The options of one search, as the editor's search takes them.
struct SearchOptions {
    bool backwards = false;
    bool matchCase = false;
    bool entireScope = false;  // else from the caret
    bool selectedOnly = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool replace = false;  // each occurrence is replaced after the prompt answers
};

enum class ReplaceAction { Replace, Skip, ReplaceAll, Cancel };

// Asked before each replacement, with the occurrence selected in the editor.
using ReplacePrompt = std::function<ReplaceAction(const QString& searchText,
                                                  const QString& replaceText, int start)>;

// The main window's search state, empty or off at start and kept for the whole run.
struct SearchState {
    bool backwards = false;
    bool caseSensitive = false;
    bool fromCursor = false;
    bool selectedOnly = false;
    bool wholeWords = false;
    bool regularExpression = false;
    bool foundBefore = false;
    QString searchText;
    QString searchHistory;
    QString replaceText;
    QString replaceHistory;
};

// Finds the search text: without replace it selects the first occurrence in the search
// direction and stops; with replace it goes through every occurrence of the range, asking the
// prompt for each until it answers "replace all" or cancel. Returns the occurrences found
// minus those skipped. An occurrence of zero length (a regular expression such as "^") is
// replaced where it stands but never selected as a search result. Regular expressions take
// $0 to $9 in the replace text for the matched groups. Throws UserError with the user's text
// when the regular expression does not compile.
int SearchReplace(SearchEditor& editor, const QString& searchText, const QString& replaceText,
                  const SearchOptions& options, const ReplacePrompt& prompt = {});

// One search of the main window from its state: the options it gives, one wrap-around to the
// whole text (after `beep`) when an earlier search found something, and a collapsed selection
// when nothing is found. Throws UserError for a regular expression that does not compile.
void SearchInEditor(SearchState& state, SearchEditor& editor, bool replace,
                    const ReplacePrompt& prompt, const std::function<void()>& beep);
// F3: a selection on one line becomes the search text and the search goes on from the caret.
void SearchNextInEditor(SearchState& state, SearchEditor& editor,
                        const std::function<void()>& beep);
// The selected text when the selection lies on one line and is not empty, else nothing.
QString OneLineSelection(const SearchEditor& editor);

// The search and replace histories: at most this many texts, the latest first.
inline constexpr int kHistoryLength = 10;
// The history as text: at most its first kHistoryLength entries, joined by CR LF.
QString HistoryText(const QStringList& entries);
// The lines of a history text.
QStringList HistoryEntries(const QString& text);
// `text` moved (or added) to the top of the entries; an empty text changes nothing.
QStringList MoveToTop(QStringList entries, const QString& text);

// The confirmation's question for a replace text.
QString ConfirmationText(const QString& replaceText);
// Where the confirmation goes, in screen coordinates: centred on `area` when it is at least as
// wide as the area, else at x kept inside the area; above the occurrence (top y1, bottom y2)
// when the occurrence lies in the area's lower third, else below it.
QPoint ConfirmationPosition(const QRect& area, int x, int y1, int y2, const QSize& dialog);
