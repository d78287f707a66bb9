// What the completion popup offers at the caret and what it replaces: the mode (object items,
// keywords, variables), the object whose items are shown, the typed part of the word and the
// first column an insertion replaces. No widgets: the popup and tests call it on lines of text.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "workbench/sqledit/alias_resolver.h"
#include "workbench/sqledit/completion_options.h"
#include "workbench/sqledit/token_kind.h"

// The popup's state that an opening decides; kept between openings.
struct CompletionState {
    TSynCompletionOptions Options = kEditorCompletionOptions;
    QString Title;  // the object whose items ItemList holds
    TtkTokenKind Title_kind = tkComment;
    bool listsAllowed = true;  // false inside a quoted string: nothing is shown
    int completionStart = 0;   // first column (from 1) of the caret line an insertion replaces
};

enum class ProposalMode { ObjectItems, Keywords, Variables };
ProposalMode ModeOf(TSynCompletionOptions options);

// The host's items of a table (kind tkTableName) or procedure, in the entry format, one per
// line; empty for none. text is "rest=yes" for a refresh that bypasses caches.
using ObjectItemsHandler =
    std::function<QString(const QString& name, TtkTokenKind kind, const QString& text)>;

// Decides the mode, the lists and the completion start for an opening at caret (column from 1,
// before the typed character is inserted). opening is the character whose typing opens the
// popup, or null for the shortcut. Sets itemList from the handler's answer when an object is
// named. Returns the current input: the typed part of the word, with the opening character.
QString ComputeCompletionInput(const TextLines& lines, const WordKinds& kinds, TextPlace caret,
                               QChar opening, const ObjectItemsHandler& onGetObjectItems,
                               CompletionState& state, QStringList& itemList);

// Whether typing c while the window is closed opens it: the trigger "." and the comma, and
// every character that is not a word break.
bool OpensCompletion(QChar c);

// The alias in front of the "." that is the last non-blank character before the caret
// (column from 1); empty when there is none.
QString AliasBeforeDot(const QString& line, int caretColumn, const WordKinds& kinds);

// "全部获取": the plain texts of all items joined by ","; each but the first follows the alias
// and "." when there is an alias (the first follows the dot already typed).
QString AllItemsText(const QStringList& items, const QString& alias);
