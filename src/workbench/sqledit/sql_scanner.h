// The SQL highlighter's scanner: one line at a time, with the range state that carries
// comments and strings over line ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "workbench/sqledit/token_kind.h"

class SqlSyntax;

// The range state kept per line: where the line's first token starts.
enum SqlRange : std::uint8_t {
    rsNone = 0,
    rsComment = 1,
    rsString = 2,
    rsConditionalComment = 3,
};

// Start and length in UTF-16 units of the line, as the editor counts columns.
struct SqlToken {
    TtkTokenKind kind = tkNull;
    int start = 0;
    int length = 0;

    bool operator==(const SqlToken&) const = default;
};

// Reads the tokens of one line without copying it; the line and syntax must outlive it.
class SqlLineScanner {
public:
    SqlLineScanner(const SqlSyntax& syntax, std::u16string_view line, std::uint8_t range);

    // The next token; false at the end of the line. Tokens cover the line without gaps.
    bool next(SqlToken& token);
    // The range the next line starts with, once the line is read.
    std::uint8_t range() const { return m_range; }

private:
    char16_t at(int i) const { return i < m_size ? m_line[i] : u'\0'; }
    int wordEnd(int from) const;
    TtkTokenKind scanComment();
    TtkTokenKind scanString();
    TtkTokenKind scanDelimited(char16_t close);
    TtkTokenKind scanWord();
    TtkTokenKind scanNumber();
    TtkTokenKind scanSlash();
    TtkTokenKind scanVariable();
    TtkTokenKind scanSymbol(char16_t c);
    TtkTokenKind scanOther(char16_t c);
    TtkTokenKind scanSpace();
    TtkTokenKind scanException(char16_t c);
    TtkTokenKind single(TtkTokenKind kind);
    TtkTokenKind toLineEnd(TtkTokenKind kind);

    const SqlSyntax& m_syntax;
    std::u16string_view m_line;
    int m_size;
    int m_pos = 0;
    std::uint8_t m_range;
};

// All tokens of a line; range goes in as the line's start state and comes out as its end.
std::vector<SqlToken> ScanSqlLine(const SqlSyntax& syntax, std::u16string_view line,
                                  std::uint8_t& range);

// Whether the end of the text stands inside a comment: a block comment still open there, or a
// line comment. range is the state the text's line starts with.
bool EndsInComment(const SqlSyntax& syntax, std::u16string_view text, std::uint8_t range);
