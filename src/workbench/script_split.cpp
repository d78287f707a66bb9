// Splitting scripts at their terminator, SET TERM recognition, and statement kinds.
#include "workbench/script_split.h"

#include <algorithm>
#include <type_traits>

#include "platform/rtl/ascii_case.h"
#include "platform/rtl/sql_lexis.h"
#include "workbench/sqledit/word_break.h"

namespace {

// Every script starts under it, and a SET TERM that names no new terminator returns to it.
constexpr std::u16string_view kDefaultTerminator = u";";

// Blanks are what trimming removes: the space and the control characters. The same rules
// serve the editor's UTF-16 text and the UTF-8 statements given to the database.
template <typename Char>
bool isBlank(Char c) {
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

// A quote or block comment left open runs to the end of the text.
template <typename Char>
std::size_t orTextEnd(std::basic_string_view<Char> text, std::size_t after) {
    return after == std::basic_string_view<Char>::npos ? text.size() : after;
}

// Just past the comment that starts at i, or i when none starts there.
template <typename Char>
std::size_t skipComment(std::basic_string_view<Char> text, std::size_t i) {
    return orTextEnd(text, rtl::skipSqlComment(text, i));
}

template <typename Char>
std::size_t skipBlanksAndComments(std::basic_string_view<Char> text, std::size_t i) {
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t after = skipComment(text, i);
        if (after == i) break;
        i = after;
    }
    return i;
}

// Just past the string literal or quoted identifier that starts at i, or i.
std::size_t skipQuoted(std::u16string_view text, std::size_t i) {
    return orTextEnd(text, rtl::skipSqlQuoted(text, i));
}

bool terminatorAt(std::u16string_view script, std::size_t i, std::u16string_view terminator) {
    return script[i] == terminator.front() && script.substr(i, terminator.size()) == terminator;
}

// The index of the first terminator at or after `from` outside quotes and comments; npos.
std::size_t findTerminator(std::u16string_view script, std::size_t from,
                           std::u16string_view terminator) {
    std::size_t i = from;
    while (i < script.size()) {
        std::size_t after = skipComment(script, i);
        if (after == i) after = skipQuoted(script, i);
        if (after != i) {
            i = after;
        } else if (terminatorAt(script, i, terminator)) {
            return i;
        } else {
            ++i;
        }
    }
    return std::u16string_view::npos;
}

// Adds text[start, stop) trimmed of blanks, unless nothing but blanks and comments is left.
void addStatement(std::vector<ScriptStatement>& statements, std::u16string_view text,
                  std::size_t start, std::size_t stop) {
    while (start < stop && isBlank(text[start])) ++start;
    while (stop > start && isBlank(text[stop - 1])) --stop;
    const std::u16string_view piece = text.substr(start, stop - start);
    if (skipBlanksAndComments(piece, 0) == piece.size()) return;
    statements.push_back({std::u16string(piece), static_cast<int>(start), static_cast<int>(stop)});
}

struct Range {
    std::size_t begin, end;
};

// The selection, or the whole text when nothing is selected.
Range scriptRange(const ScriptSource& source) {
    const int size = static_cast<int>(source.text.size());
    int begin = std::clamp(source.selection_start, 0, size);
    int end = std::clamp(source.selection_end, 0, size);
    if (begin > end) std::swap(begin, end);
    if (begin == end) return {0, source.text.size()};
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

struct Word {
    std::size_t begin = 0, end = 0;  // end exclusive
    bool quoted = false;             // a string or quoted identifier: never SET or TERM
};

bool wordIs(std::u16string_view text, Word word, std::string_view upper) {
    if (word.quoted || word.end - word.begin != upper.size()) return false;
    for (std::size_t k = 0; k < upper.size(); ++k) {
        const char16_t c = text[word.begin + k];
        if (c >= 128 || rtl::asciiUpper(static_cast<char>(c)) != upper[k]) return false;
    }
    return true;
}

// TERM, or TERMINATOR, or any length between: isql's command takes them all.
bool isTermWord(std::u16string_view text, Word word) {
    constexpr std::string_view kTerminator = "TERMINATOR";
    const std::size_t length = word.end - word.begin;
    return length >= 4 && length <= kTerminator.size() &&
           wordIs(text, word, kTerminator.substr(0, length));
}

struct SetTerm {
    Word set, term;
    bool found = false;
};

// The last SET followed by a TERM word in text[begin, end), comments skipped; a string or
// quoted identifier counts as a word, so one between them breaks the pair.
SetTerm lastSetTerm(std::u16string_view text, std::size_t begin, std::size_t end) {
    SetTerm last;
    Word previous{0, 0, true};
    const std::u16string_view piece = text.substr(0, end);
    std::size_t i = begin;
    while (i < end) {
        Word word;
        if (const std::size_t after = skipComment(piece, i); after != i) {
            i = after;
            continue;
        } else if (const std::size_t closed = skipQuoted(piece, i); closed != i) {
            word = {i, closed, true};
        } else if (IsWordBreakChar(piece[i])) {
            ++i;
            continue;
        } else {
            std::size_t j = i;
            while (j < end && !IsWordBreakChar(piece[j])) ++j;
            word = {i, j, false};
        }
        if (wordIs(text, previous, "SET") && isTermWord(text, word)) last = {previous, word, true};
        previous = word;
        i = word.end;
    }
    return last;
}

// The first word after TERM, as isql reads it: from the first character that is neither blank
// nor comment up to the next blank or comment.
std::u16string_view firstWordAfter(std::u16string_view piece, std::size_t i) {
    i = skipBlanksAndComments(piece, i);
    std::size_t j = i;
    while (j < piece.size() && !isBlank(piece[j]) && skipComment(piece, j) == j) ++j;
    return piece.substr(i, j - i);
}

// Signs only: a letter, a digit or _ would end statements in the middle of names, and a quote
// would never be found, since quoted text is skipped first.
bool isSignTerminator(std::u16string_view terminator) {
    return std::none_of(terminator.begin(), terminator.end(), [](char16_t c) {
        return c == u'\'' || c == u'"' || (c != u'$' && rtl::isSqlWordChar(c));
    });
}

}  // namespace

std::u16string DetectSetTerm(int& position, const std::u16string& terminator,
                             std::u16string_view text, int start) {
    // Only the statement's own text is read, once: splitting stays linear in the script's
    // length however many terminators follow one another.
    const std::size_t terminatorIndex =
        std::min(static_cast<std::size_t>(std::max(position - 1, 0)), text.size());
    const std::size_t begin =
        std::min(static_cast<std::size_t>(std::max(start, 0)), terminatorIndex);
    const std::u16string_view piece = text.substr(0, terminatorIndex);
    // Nothing but the new terminator may follow TERM, so only the last SET TERM can count.
    const SetTerm setTerm = lastSetTerm(text, begin, terminatorIndex);
    if (!setTerm.found) return terminator;
    const std::u16string_view next = firstWordAfter(piece, setTerm.term.end);
    // A statement that opens with SET TERM and meets the terminator before naming a new one
    // sets the default terminator back, as isql does: "SET TERM ^" under ^ returns to ";", and
    // "SET TERM ; ;" under ";" changes nothing. The line itself never runs.
    if (next.empty() && skipBlanksAndComments(piece, begin) == setTerm.set.begin) {
        position = static_cast<int>(setTerm.set.begin);
        return std::u16string(kDefaultTerminator);
    }
    const std::size_t nextEnd = static_cast<std::size_t>(next.data() - piece.data()) + next.size();
    if (next.empty() || !isSignTerminator(next) ||
        skipBlanksAndComments(piece, nextEnd) != piece.size())
        return terminator;
    // SET's 0-based index is the 1-based position of the character before it.
    position = static_cast<int>(setTerm.set.begin);
    return std::u16string(next);
}

std::vector<ScriptStatement> SplitScript(const ScriptSource& source) {
    const Range range = scriptRange(source);
    // The scan stops at the selection's end, so a quote or comment left open there cannot
    // reach past it.
    const std::u16string_view script = std::u16string_view(source.text).substr(0, range.end);
    std::vector<ScriptStatement> statements;
    std::u16string terminator(kDefaultTerminator);
    std::size_t start = range.begin;
    for (std::size_t t = findTerminator(script, start, terminator); t != std::u16string_view::npos;
         t = findTerminator(script, start, terminator)) {
        int position = static_cast<int>(t) + 1;
        const std::size_t length = terminator.size();
        terminator = DetectSetTerm(position, terminator, script, static_cast<int>(start));
        const bool setTerm = position != static_cast<int>(t) + 1;
        addStatement(statements, script, start, setTerm ? static_cast<std::size_t>(position) : t);
        start = t + length;
    }
    addStatement(statements, script, start, range.end);
    return statements;
}

namespace {

// The word at i: up to the next blank, comment or ";".
std::string_view wordAt(std::string_view sql, std::size_t i) {
    std::size_t j = i;
    while (j < sql.size() && !isBlank(sql[j]) && sql[j] != ';' && skipComment(sql, j) == j) ++j;
    return sql.substr(i, j - i);
}

// Under another terminator a statement may still end in ";", as "commit;^" does.
std::size_t skipToNextWord(std::string_view sql, std::size_t i) {
    for (i = skipBlanksAndComments(sql, i); i < sql.size() && sql[i] == ';';)
        i = skipBlanksAndComments(sql, i + 1);
    return i;
}

bool isDdlVerb(const std::string& word) {
    static constexpr std::string_view kVerbs[] = {"create",  "alter",   "recreate", "drop",
                                                  "comment", "declare", "grant",    "revoke"};
    return std::find(std::begin(kVerbs), std::end(kVerbs), word) != std::end(kVerbs);
}

}  // namespace

StatementKind ClassifyStatement(std::string_view sql) {
    std::size_t i = skipBlanksAndComments(sql, 0);
    const std::string first = rtl::lowerAscii(std::string(wordAt(sql, i)));
    i = skipToNextWord(sql, i + first.size());
    const std::string second = rtl::lowerAscii(std::string(wordAt(sql, i)));
    i = skipToNextWord(sql, i + second.size());
    const bool plain = second.empty() || (second == "work" && i == sql.size());

    if (first == "commit" && plain) return StatementKind::Commit;
    if (first == "rollback" && plain) return StatementKind::Rollback;
    if (isDdlVerb(first)) return StatementKind::Ddl;
    if (first == "set" && (second == "generator" || second == "statistics"))
        return StatementKind::Ddl;
    return StatementKind::Other;
}
