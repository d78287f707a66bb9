// Splitting scripts at their terminator, SET TERM recognition, and statement kinds.
#include "workbench/script_split.h"

#include <algorithm>
#include <type_traits>

#include "platform/rtl/ascii_case.h"
#include "workbench/sqledit/word_break.h"

namespace {

// Blanks are what trimming removes: the space and the control characters. The same rules
// serve the editor's UTF-16 text and the UTF-8 statements given to the database.
template <typename Char>
bool isBlank(Char c) {
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

template <typename Char>
bool startsWith(std::basic_string_view<Char> text, std::size_t i, char first, char second) {
    return i + 1 < text.size() && text[i] == Char(first) && text[i + 1] == Char(second);
}

// Just past the comment that starts at i, or i when none starts there. A line comment ends
// before its line break; an unclosed block comment runs to the end of the text.
template <typename Char>
std::size_t skipComment(std::basic_string_view<Char> text, std::size_t i) {
    if (startsWith(text, i, '-', '-')) {
        std::size_t j = i + 2;
        while (j < text.size() && text[j] != Char('\n') && text[j] != Char('\r')) ++j;
        return j;
    }
    if (startsWith(text, i, '/', '*')) {
        for (std::size_t j = i + 2; j + 1 < text.size(); ++j)
            if (text[j] == Char('*') && text[j + 1] == Char('/')) return j + 2;
        return text.size();
    }
    return i;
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

// Just past the string literal ('...') or quoted identifier ("...") that starts at i, or i.
// A doubled quote inside reads as a closing and an opening one, which skips the same text.
std::size_t skipQuoted(std::u16string_view text, std::size_t i) {
    const char16_t quote = text[i];
    if (quote != u'\'' && quote != u'"') return i;
    const std::size_t close = text.find(quote, i + 1);
    return close == std::u16string_view::npos ? text.size() : close + 1;
}

// The index of the first terminator at or after `from` outside quotes and comments; npos.
std::size_t findTerminator(std::u16string_view script, std::size_t from, char16_t terminator) {
    std::size_t i = from;
    while (i < script.size()) {
        std::size_t after = skipComment(script, i);
        if (after == i) after = skipQuoted(script, i);
        if (after != i) {
            i = after;
        } else if (script[i] == terminator) {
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
    int begin = 0, end = 0;  // 0-based, end exclusive
};

bool wordIs(const std::u16string& text, Word word, std::string_view upper) {
    if (static_cast<std::size_t>(word.end - word.begin) != upper.size()) return false;
    for (std::size_t k = 0; k < upper.size(); ++k) {
        const char16_t c = text[word.begin + k];
        if (c >= 128 || rtl::asciiUpper(static_cast<char>(c)) != upper[k]) return false;
    }
    return true;
}

std::u16string_view trimmedBlanks(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

char16_t DetectSetTerm(int& position, char16_t terminator, const std::u16string& text) {
    // Only the two words nearest to the terminator are read: the text before them is never
    // scanned, which keeps splitting linear in the script's length.
    Word words[2];
    int found = 0;
    int i = std::min(position, static_cast<int>(text.size())) - 1;
    while (i >= 0 && found < 2) {
        if (IsWordBreakChar(text[i])) {
            --i;
            continue;
        }
        const int end = i + 1;
        while (i >= 0 && !IsWordBreakChar(text[i])) --i;
        words[found++] = {i + 1, end};
    }
    if (found < 2 || !wordIs(text, words[1], "SET") || !wordIs(text, words[0], "TERM"))
        return terminator;
    const int terminatorIndex = position - 1;
    if (terminatorIndex < words[0].end) return terminator;
    const std::u16string_view between = trimmedBlanks(
        std::u16string_view(text).substr(words[0].end, terminatorIndex - words[0].end));
    if (between.empty()) return terminator;
    position = words[1].begin;  // the 1-based position of the character before "SET"
    return between.front();
}

std::vector<ScriptStatement> SplitScript(const ScriptSource& source) {
    const Range range = scriptRange(source);
    // The scan stops at the selection's end, so a quote or comment left open there cannot
    // reach past it; SET TERM recognition reads back into the whole text.
    const std::u16string_view script = std::u16string_view(source.text).substr(0, range.end);
    std::vector<ScriptStatement> statements;
    char16_t terminator = u';';
    std::size_t start = range.begin;
    for (std::size_t t = findTerminator(script, start, terminator); t != std::u16string_view::npos;
         t = findTerminator(script, start, terminator)) {
        int position = static_cast<int>(t) + 1;
        terminator = DetectSetTerm(position, terminator, source.text);
        const bool setTerm = position != static_cast<int>(t) + 1;
        const std::size_t stop = setTerm ? std::max(static_cast<std::size_t>(position), start) : t;
        addStatement(statements, script, start, stop);
        start = t + 1;
    }
    addStatement(statements, script, start, range.end);
    return statements;
}

namespace {

// The word at i: up to the next blank or comment.
std::string_view wordAt(std::string_view sql, std::size_t i) {
    std::size_t j = i;
    while (j < sql.size() && !isBlank(sql[j]) && skipComment(sql, j) == j) ++j;
    return sql.substr(i, j - i);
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
    i += first.size();
    // As before comments were skipped: a select needs something after its first word.
    const bool followed = i < sql.size();
    i = skipBlanksAndComments(sql, i);
    const std::string second = rtl::lowerAscii(std::string(wordAt(sql, i)));
    i = skipBlanksAndComments(sql, i + second.size());
    const bool plain = second.empty() || (second == "work" && i == sql.size());

    if (first == "select" && followed) return StatementKind::Select;
    if (first == "commit" && plain) return StatementKind::Commit;
    if (first == "rollback" && plain) return StatementKind::Rollback;
    if (isDdlVerb(first)) return StatementKind::Ddl;
    if (first == "set" && (second == "generator" || second == "statistics"))
        return StatementKind::Ddl;
    return StatementKind::Other;
}
