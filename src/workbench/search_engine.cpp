// The search and replace engines and the main window's search rules, without widgets.
#include "workbench/search_engine.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

#include "platform/user_error.h"
#include "workbench/qt_text.h"

namespace {

struct Occurrence {
    int start = 0;
    int length = 0;
    QRegularExpressionMatch match;  // regular expressions only: the groups of $n
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool standsAsWholeWord(const QString& text, int start, int length) {
    const int end = start + length;
    return (start == 0 || !isWordChar(text[start - 1])) &&
           (end >= text.size() || !isWordChar(text[end]));
}

// The plain or the regular-expression engine, whichever the options ask for. Occurrences
// are found in the text as it was when the search began; the caller maps them onto the
// changed editor, so a replacement is never searched again.
class Matcher {
public:
    Matcher(const QString& pattern, const SearchOptions& options)
        : m_pattern(pattern), m_options(options) {
        if (options.regularExpression) compileExpression();
    }

    // Calls visit(occurrence) for each occurrence lying wholly inside [from, to), in text
    // order, until visit returns false.
    template <typename Visit>
    void forEach(const QString& text, int from, int to, Visit&& visit) const {
        if (m_options.regularExpression)
            forEachMatch(text, from, to, visit);
        else
            forEachPlain(text, from, to, visit);
    }

    QString replacement(const Occurrence& occurrence, const QString& replaceText) const {
        if (!m_options.regularExpression) return replaceText;
        return expandGroups(occurrence.match, replaceText);
    }

private:
    void compileExpression() {
        QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
        if (!m_options.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
        m_expression = QRegularExpression(m_pattern, flags);
        if (!m_expression.isValid())
            throw UserError(fromQString(QStringLiteral("正则表达式有误(第%1个字符): %2")
                                            .arg(m_expression.patternErrorOffset() + 1)
                                            .arg(m_expression.errorString())));
        m_expression.optimize();
    }

    template <typename Visit>
    void forEachPlain(const QString& text, int from, int to, Visit& visit) const {
        const Qt::CaseSensitivity cs = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int length = static_cast<int>(m_pattern.size());
        int at = from;
        while (true) {
            const int found = static_cast<int>(text.indexOf(m_pattern, at, cs));
            if (found < 0 || found + length > to) return;
            if (m_options.wholeWord && !standsAsWholeWord(text, found, length)) {
                at = found + 1;
                continue;
            }
            if (!visit(Occurrence{found, length, {}})) return;
            at = found + length;
        }
    }

    // The iterator steps past an empty match by itself, so "^" or "x*" cannot stall it.
    template <typename Visit>
    void forEachMatch(const QString& text, int from, int to, Visit& visit) const {
        QRegularExpressionMatchIterator matches = m_expression.globalMatch(text, from);
        while (matches.hasNext()) {
            QRegularExpressionMatch match = matches.next();
            const int start = static_cast<int>(match.capturedStart());
            const int length = static_cast<int>(match.capturedLength());
            if (start > to) return;
            if (start + length > to) continue;
            if (m_options.wholeWord && !standsAsWholeWord(text, start, length)) continue;
            if (!visit(Occurrence{start, length, std::move(match)})) return;
        }
    }

    // "$n" (n a digit) stands for group n; any other character stands for itself.
    static QString expandGroups(const QRegularExpressionMatch& match, const QString& replaceText) {
        QString result;
        for (qsizetype i = 0; i < replaceText.size(); ++i) {
            const QChar c = replaceText[i];
            if (c == u'$' && i + 1 < replaceText.size() && replaceText[i + 1].isDigit()) {
                result += match.captured(replaceText[++i].digitValue());
                continue;
            }
            result += c;
        }
        return result;
    }

    QString m_pattern;
    SearchOptions m_options;
    QRegularExpression m_expression;
};

struct Range {
    int start = 0;
    int end = 0;
};

// SelectedOnly searches the selection and ignores the caret; otherwise the whole text, or
// from the caret in the search direction.
Range searchRange(const SearchEditor& editor, const SearchOptions& options, int textLength) {
    if (options.selectedOnly && editor.selectionStart() != editor.selectionEnd())
        return {editor.selectionStart(), editor.selectionEnd()};
    Range range{0, textLength};
    if (!options.entireScope) {
        const int caret = qBound(0, editor.caret(), textLength);
        (options.backwards ? range.end : range.start) = caret;
    }
    return range;
}

// A search result is selected, so it cannot be empty.
int findOne(SearchEditor& editor, const Matcher& matcher, const QString& text, Range range,
            bool backwards) {
    std::optional<Occurrence> hit;
    matcher.forEach(text, range.start, range.end, [&](const Occurrence& o) {
        if (o.length == 0) return true;
        hit = o;
        return backwards;  // forwards the first one wins, backwards the last
    });
    if (!hit) return 0;
    const int end = hit->start + hit->length;
    // The caret goes to the end that the next search in the same direction starts from.
    if (backwards)
        editor.setSelection(end, hit->start);
    else
        editor.setSelection(hit->start, end);
    return 1;
}

// Each replacement is one undo group, the replacements after "replace all" one more; the
// editor joins them into one undo step. The group is closed even when the prompt throws.
class Replacer {
public:
    Replacer(SearchEditor& editor, const Matcher& matcher, const QString& searchText,
             const QString& replaceText, const ReplacePrompt& prompt)
        : m_editor(editor), m_matcher(matcher), m_searchText(searchText),
          m_replaceText(replaceText), m_prompt(prompt) {}
    ~Replacer() {
        if (m_groupOpen) m_editor.endUndoGroup();
    }

    // False when the user cancelled.
    bool take(const Occurrence& occurrence, int at) {
        ++m_count;
        if (m_asking) {
            m_editor.setSelection(at, at + occurrence.length);
            const ReplaceAction action =
                m_prompt ? m_prompt(m_searchText, m_replaceText, at) : ReplaceAction::Replace;
            if (action == ReplaceAction::Cancel) return false;
            if (action == ReplaceAction::Skip) {
                --m_count;
                return true;
            }
            if (action == ReplaceAction::ReplaceAll) m_asking = false;
        }
        const QString with = m_matcher.replacement(occurrence, m_replaceText);
        if (!m_groupOpen) {
            m_editor.beginUndoGroup();
            m_groupOpen = true;
        }
        m_editor.replaceRange(at, at + occurrence.length, with);
        // While asking, each replacement is shown before the next question.
        if (m_asking) {
            m_editor.endUndoGroup();
            m_groupOpen = false;
        }
        m_lastStart = at;
        m_lastEnd = at + static_cast<int>(with.size());
        m_delta += static_cast<int>(with.size()) - occurrence.length;
        return true;
    }

    int count() const { return m_count; }
    int delta() const { return m_delta; }
    bool replacedAny() const { return m_lastStart >= 0; }
    int lastStart() const { return m_lastStart; }
    int lastEnd() const { return m_lastEnd; }

private:
    SearchEditor& m_editor;
    const Matcher& m_matcher;
    const QString& m_searchText;
    const QString& m_replaceText;
    const ReplacePrompt& m_prompt;
    bool m_asking = true;
    bool m_groupOpen = false;
    int m_count = 0;
    int m_delta = 0;
    int m_lastStart = -1;
    int m_lastEnd = -1;
};

// Forwards, occurrences move by what the replacements before them added; backwards, the
// replacements lie after them and leave them where they were.
int replaceEach(SearchEditor& editor, const Matcher& matcher, const QString& text, Range range,
                const QString& searchText, const QString& replaceText, bool backwards,
                const ReplacePrompt& prompt) {
    Replacer replacer(editor, matcher, searchText, replaceText, prompt);
    if (!backwards) {
        matcher.forEach(text, range.start, range.end, [&](const Occurrence& o) {
            return replacer.take(o, o.start + replacer.delta());
        });
    } else {
        std::vector<Occurrence> occurrences;
        matcher.forEach(text, range.start, range.end, [&](const Occurrence& o) {
            occurrences.push_back(o);
            return true;
        });
        for (auto o = occurrences.rbegin(); o != occurrences.rend(); ++o)
            if (!replacer.take(*o, o->start)) break;
    }
    if (replacer.replacedAny()) {
        const int caret = backwards ? replacer.lastStart() : replacer.lastEnd();
        editor.setSelection(caret, caret);
    }
    return replacer.count();
}

}  // namespace

int SearchReplace(SearchEditor& editor, const QString& searchText, const QString& replaceText,
                  const SearchOptions& options, const ReplacePrompt& prompt) {
    if (searchText.isEmpty()) return 0;
    const Matcher matcher(searchText, options);
    const QString text = editor.text();
    const Range range = searchRange(editor, options, static_cast<int>(text.size()));
    if (!options.replace) return findOne(editor, matcher, text, range, options.backwards);
    return replaceEach(editor, matcher, text, range, searchText, replaceText, options.backwards,
                       prompt);
}

void SearchInEditor(SearchState& state, SearchEditor& editor, bool replace,
                    const ReplacePrompt& prompt, const std::function<void()>& beep) {
    SearchOptions options;
    options.replace = replace;
    options.backwards = state.backwards;
    options.matchCase = state.caseSensitive;
    options.entireScope = !state.fromCursor;
    options.selectedOnly = state.selectedOnly;
    options.wholeWord = state.wholeWords;
    options.regularExpression = state.regularExpression;
    if (SearchReplace(editor, state.searchText, state.replaceText, options, prompt) > 0) {
        state.foundBefore = true;
        return;
    }
    if (state.foundBefore) {
        // Once round: the flag is off for the second search, so it cannot come back here.
        if (beep) beep();
        state.foundBefore = false;
        state.fromCursor = false;
        SearchInEditor(state, editor, replace, prompt, beep);
        return;
    }
    const int at = state.backwards ? editor.selectionStart() : editor.selectionEnd();
    editor.setSelection(at, at);
}

QString OneLineSelection(const SearchEditor& editor) {
    const int start = editor.selectionStart();
    const int end = editor.selectionEnd();
    if (start == end) return {};
    const QString selected = editor.text().mid(start, end - start);
    if (selected.contains(u'\n') || selected.contains(QChar::ParagraphSeparator)) return {};
    return selected;
}

void SearchNextInEditor(SearchState& state, SearchEditor& editor,
                        const std::function<void()>& beep) {
    const QString selected = OneLineSelection(editor);
    if (!selected.isEmpty()) {
        state.searchText = selected;
        state.fromCursor = true;
    }
    SearchInEditor(state, editor, false, {}, beep);
}

QString HistoryText(const QStringList& entries) {
    return entries.mid(0, kHistoryLength).join(QStringLiteral("\r\n"));
}

QStringList HistoryEntries(const QString& text) {
    if (text.isEmpty()) return {};
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines.split(u'\n');
}

QStringList MoveToTop(QStringList entries, const QString& text) {
    if (text.isEmpty()) return entries;
    entries.removeAll(text);
    entries.prepend(text);
    return entries;
}

QString ConfirmationText(const QString& replaceText) {
    return QStringLiteral("把当前字符替换为:\"%1\"?").arg(replaceText);
}

namespace {

// MulDiv: the product over the divisor, rounded to the nearest whole number.
int mulDiv(int number, int numerator, int denominator) {
    const long long product = static_cast<long long>(number) * numerator;
    const long long twice = 2 * product / denominator;
    return static_cast<int>(twice >= 0 ? (twice + 1) / 2 : (twice - 1) / 2);
}

}  // namespace

QPoint ConfirmationPosition(const QRect& area, int x, int y1, int y2, const QSize& dialog) {
    const int left = area.left();
    const int top = area.top();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    const int w = dialog.width();
    int dialogLeft;
    if (w >= right - left)
        dialogLeft = left - (w - (right - left)) / 2;
    else
        dialogLeft = x + w > right ? right - w : x;
    const int dialogTop =
        y2 > top + mulDiv(bottom - top, 2, 3) ? y1 - dialog.height() - 4 : y2 + 4;
    return {dialogLeft, dialogTop};
}
