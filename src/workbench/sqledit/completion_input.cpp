// The completion's context at the caret: its mode, object, typed word and replaced range.
#include "workbench/sqledit/completion_input.h"

#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/pretty_text.h"
#include "workbench/sqledit/word_break.h"

namespace {

// The first column of the word that ends before column x + 1 (the word being typed).
int wordStart(const QString& line, int x) {
    while (x > 0 && line[x - 1].unicode() > u' ' && !IsWordBreakChar(line[x - 1].unicode())) --x;
    // The result is a 0-based index. For "a bc" with x 4, the walk stops at the blank and gives 2,
    // which the caller turns into column 3.
    return x;
}

// Object-items mode for the resolved name when the host has items for it; the name becomes
// empty when it has none.
void takeObjectItems(const AliasResolution& resolved, const ObjectItemsHandler& handler,
                     CompletionState& state, QStringList& itemList, QString& name) {
    // Dropping scoUsekeyList makes ModeOf answer ObjectItems.
    state.Options.exclude(scoUsekeyList);
    state.Title = resolved.name;
    state.Title_kind = resolved.kind;
    // With no handler, the title is still set, but itemList and name stay as they were.
    if (!handler) return;
    // An empty third argument asks for items that may come from a cache; "rest=yes" would force a
    // refresh.
    const QString items = handler(resolved.name, resolved.kind, QString());
    // Clearing name sends the caller into keyword mode instead.
    if (items.isEmpty())
        name.clear();
    else
        itemList = ItemListFromText(items);
}

void setCompletionStart(TextPlace caret, int wordStartColumn, QChar opening, const QString& name,
                        QString& input, CompletionState& state) {
    if (opening != u'.' && name != u".") {
        // After a comma, nothing typed is replaced: the insertion starts at the column after the
        // caret.
        if (opening == u',') {
            input.clear();
            state.completionStart = caret.column + 1;
        } else {
            // Any other typed character joins the input, and the insertion replaces the word from
            // its first column.
            if (!opening.isNull()) input += opening;
            state.completionStart = wordStartColumn;
        }
        return;
    }
    if (opening == u'.')
        input.clear();
    else if (!opening.isNull())
        input += opening;
    // Outside variable mode, the insertion goes after the dot.
    if (ModeOf(state.Options) != ProposalMode::Variables)
        state.completionStart = caret.column + 1;
    else  // choosing a variable replaces the typed "."
        state.completionStart = opening == u'.' ? caret.column : caret.column - int(input.size());
}

}  // namespace

// No keyword list means ObjectItems. Keyword and parameter lists together mean Variables, and the
// keyword list alone means Keywords.
ProposalMode ModeOf(TSynCompletionOptions options) {
    if (!options.contains(scoUsekeyList)) return ProposalMode::ObjectItems;
    return options.contains(scoUseparamList) ? ProposalMode::Variables : ProposalMode::Keywords;
}

QString ComputeCompletionInput(const TextLines& lines, const WordKinds& kinds, TextPlace caret,
                               QChar opening, const ObjectItemsHandler& onGetObjectItems,
                               CompletionState& state, QStringList& itemList) {
    const QString line = lines.line(caret.line);
    const int before = caret.column - 1;  // characters before the caret
    // A caret past the line's end gives an empty input starting at the caret, and the options are
    // left unchanged.
    if (line.size() < before) {
        state.completionStart = caret.column;
        return {};
    }
    const int x = wordStart(line, before);
    QString input = line.mid(x, before - x);
    // A typed quote, or a quote just before the word, means the caret is in a string. Nothing is
    // offered, and the options are left untouched.
    if (opening == u'\'' || (x > 0 && line[x - 1] == u'\'')) {
        state.listsAllowed = false;
        return input;
    }
    state.listsAllowed = true;

    const bool afterSeparator = opening == u',' || opening == u'.';
    // After "," or ".", the resolver starts at the character before the caret. Otherwise, as a
    // 1-based column, x is the character just before the word.
    const AliasResolution resolved =
        ResolveAliasTable(lines, kinds, {afterSeparator ? before : x, caret.line}, input, opening);
    QString name = resolved.name;
    // The parameter list is dropped on every opening, so Variables mode holds only when the branch
    // below adds it back.
    state.Options.exclude(scoUseparamList);
    if (!name.isEmpty() && name != u".") {
        takeObjectItems(resolved, onGetObjectItems, state, itemList, name);
    } else if (opening == u'.' && !input.isEmpty()) {
        // "x." with no table for x: object items, of which there are none.
        state.Options.exclude(scoUsekeyList);
        itemList.clear();
        name = input;
    }
    // With nothing named, the keyword list is shown. The parameter list joins it for a bare "." or
    // when the resolver answers ".".
    if (name.isEmpty() || name == u".") {
        state.Title.clear();
        if ((input.isEmpty() && opening == u'.') || name == u".")
            state.Options.include(scoUseparamList);
        state.Options.include(scoUsekeyList);
    }
    setCompletionStart(caret, x + 1, opening, name, input, state);
    return input;
}

bool OpensCompletion(QChar c) { return c == u'.' || c == u',' || !IsWordBreakChar(c.unicode()); }

QString AliasBeforeDot(const QString& line, int caretColumn, const WordKinds& kinds) {
    // The index is clamped to the line. For "x.b" at caret column 3, i starts on the '.' and the
    // result is "x".
    int i = std::min(caretColumn - 1, int(line.size())) - 1;
    while (i >= 0 && line[i].unicode() <= u' ') --i;
    if (i < 0 || line[i] != u'.') return {};
    const int end = i;
    while (i > 0 && kinds.isIdentifierChar(line[i - 1].unicode())) --i;
    return line.mid(i, end - i);
}

// For items ["A","B"] and alias "t", the result is "A,t.B".
QString AllItemsText(const QStringList& items, const QString& alias) {
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += u',';
            if (!alias.isEmpty()) text += alias + u'.';
        }
        text += PrettyTextPlain(items[i]);
    }
    return text;
}
