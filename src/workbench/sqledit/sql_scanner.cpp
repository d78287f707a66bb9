// The SQL scanner: tokens of one line chosen by their first character, with comments and
// strings carried over line ends by the range state.
#include "workbench/sqledit/sql_scanner.h"

#include "workbench/sqledit/sql_syntax.h"

namespace {

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// Operators that may take a follower ("<=", "||"), and symbols that stand alone.
constexpr std::u16string_view kOperators = u"!%*^&+<=>|";
constexpr std::u16string_view kSingleSymbols = u"(),.;?]{}~";

bool isSqlServer(TSQLDialect d) {
    return d == TSQLDialect::sqlMSSQL7 || d == TSQLDialect::sqlMSSQL2K;
}

}  // namespace

SqlLineScanner::SqlLineScanner(const SqlSyntax& syntax, std::u16string_view line,
                               std::uint8_t range)
    : m_syntax(syntax), m_line(line), m_size(static_cast<int>(line.size())), m_range(range) {}

bool SqlLineScanner::next(SqlToken& token) {
    if (m_pos >= m_size) return false;
    token.start = m_pos;
    char16_t c = m_line[m_pos];
    if (c == u'\n') {
        ++m_pos;
        token.kind = tkSpace;
    } else if (c == u'\r') {
        m_pos += at(m_pos + 1) == u'\n' ? 2 : 1;
        token.kind = tkSpace;
    } else if (m_range == rsComment || m_range == rsConditionalComment) {
        token.kind = scanComment();
    } else if (m_range == rsString) {
        if (m_pos == 0 && c == u'\'') {
            ++m_pos;  // a quote opening a line closes the string left open above
            m_range = rsNone;
            token.kind = tkString;
        } else {
            token.kind = scanString();
        }
    } else {
        token.kind = scanOther(c);
    }
    token.length = m_pos - token.start;
    return true;
}

int SqlLineScanner::wordEnd(int from) const {
    return from + KeywordLength(m_syntax.dialect(), m_line.substr(from));
}

// Up to and including "*/", which ends the range, or to the end of the line.
TtkTokenKind SqlLineScanner::scanComment() {
    TtkTokenKind kind = m_range == rsConditionalComment ? tkConditionalComment : tkComment;
    while (m_pos < m_size && !isLineBreak(m_line[m_pos])) {
        if (m_line[m_pos] == u'*' && at(m_pos + 1) == u'/') {
            m_pos += 2;
            m_range = rsNone;
            return kind;
        }
        ++m_pos;
    }
    return kind;
}

// From inside the string up to and including the next quote; open at the line's end.
TtkTokenKind SqlLineScanner::scanString() {
    bool backslashEscapes = m_syntax.dialect() == TSQLDialect::sqlMySQL;
    m_range = rsString;
    while (m_pos < m_size && !isLineBreak(m_line[m_pos])) {
        char16_t c = m_line[m_pos++];
        if (c == u'\\' && backslashEscapes && at(m_pos) == u'\'') {
            ++m_pos;
        } else if (c == u'\'') {
            m_range = rsNone;
            break;
        }
    }
    return tkString;
}

// From the opening character to the closing one; a doubled closing character stays inside.
TtkTokenKind SqlLineScanner::scanDelimited(char16_t close) {
    ++m_pos;
    while (m_pos < m_size && !isLineBreak(m_line[m_pos])) {
        if (m_line[m_pos++] != close) continue;
        if (at(m_pos) != close) break;
        ++m_pos;
    }
    return tkDelimitedIdentifier;
}

TtkTokenKind SqlLineScanner::scanWord() {
    int end = wordEnd(m_pos);
    const KeywordEntry* entry = m_syntax.keywords().find(m_line.substr(m_pos, end - m_pos));
    m_pos = end;
    if (!entry) return tkIdentifier;
    // Oracle's REM words comment out the rest of the line.
    return entry->kind == tkComment ? toLineEnd(tkComment) : entry->kind;
}

// Digits, "-" and ".", stopping before "..".
TtkTokenKind SqlLineScanner::scanNumber() {
    ++m_pos;
    while (m_pos < m_size) {
        char16_t c = m_line[m_pos];
        if (c == u'.' && at(m_pos + 1) == u'.') break;
        if (!isDigit(c) && c != u'-' && c != u'.') break;
        ++m_pos;
    }
    return tkNumber;
}

TtkTokenKind SqlLineScanner::scanSlash() {
    TSQLDialect dialect = m_syntax.dialect();
    char16_t next = at(m_pos + 1);
    if (next == u'*') {
        bool conditional = dialect == TSQLDialect::sqlMySQL && at(m_pos + 2) == u'!';
        m_range = conditional ? rsConditionalComment : rsComment;
        m_pos += conditional ? 3 : 2;
        return scanComment();
    }
    if (next == u'/' && dialect == TSQLDialect::sqlNexus) return toLineEnd(tkComment);
    m_pos += next == u'=' ? 2 : 1;
    return tkSymbol;
}

TtkTokenKind SqlLineScanner::scanVariable() {
    TSQLDialect dialect = m_syntax.dialect();
    char16_t c = m_line[m_pos];
    if (c == u'@' && at(m_pos + 1) == u'@' && isSqlServer(dialect)) return scanWord();
    bool symbol = c == u'@'
                      ? dialect == TSQLDialect::sqlMySQL || dialect == TSQLDialect::sqlOracle
                      : dialect != TSQLDialect::sqlOracle && dialect != TSQLDialect::sqlIngres;
    if (symbol) return single(tkSymbol);
    m_pos = wordEnd(m_pos + 1);
    return tkVariable;
}

// Operators: the character and the followers it may take, at most as many as listed.
TtkTokenKind SqlLineScanner::scanSymbol(char16_t c) {
    auto takeIf = [this](char16_t follower) {
        if (at(m_pos) != follower) return false;
        ++m_pos;
        return true;
    };
    ++m_pos;
    switch (c) {
        case u'!':
        case u'%':
        case u'*':
        case u'^':
            takeIf(u'=');
            break;
        case u'&':
            takeIf(u'&') || takeIf(u'=');
            break;
        case u'+':
            takeIf(u'+') || takeIf(u'=');
            break;
        case u'<':
            if (takeIf(u'<'))
                takeIf(u'=');
            else
                takeIf(u'=');
            break;
        case u'=':
            takeIf(u'=') || takeIf(u'>');
            break;
        case u'>':
            takeIf(u'=') || takeIf(u'>');
            break;
        case u'|':
            takeIf(u'|') || takeIf(u'=');
            break;
        default:
            break;
    }
    return tkSymbol;
}

TtkTokenKind SqlLineScanner::scanOther(char16_t c) {
    TSQLDialect dialect = m_syntax.dialect();
    if (isLetter(c) || c == u'_') return scanWord();
    if (isDigit(c)) return scanNumber();
    if (c <= u' ') return scanSpace();
    if (kOperators.find(c) != std::u16string_view::npos) return scanSymbol(c);
    if (kSingleSymbols.find(c) != std::u16string_view::npos) return single(tkSymbol);
    switch (c) {
        case u'\'':
            ++m_pos;
            return scanString();
        case u'"':
            return scanDelimited(u'"');
        case u'`':
            return dialect == TSQLDialect::sqlMySQL ? scanDelimited(u'`') : single(tkUnknown);
        case u'[':
            return isSqlServer(dialect) ? scanDelimited(u']') : single(tkSymbol);
        case u'#':
            return dialect == TSQLDialect::sqlMySQL ? toLineEnd(tkComment) : single(tkUnknown);
        case u'-':
            return at(m_pos + 1) == u'-' ? toLineEnd(tkComment) : single(tkSymbol);
        case u'/':
            return scanSlash();
        case u'@':
        case u':':
            return scanVariable();
        default:
            return scanException(c);
    }
}

// Control characters and blanks up to the next visible character or line break. Embedded
// NULs count as blanks, so a line is never cut short.
TtkTokenKind SqlLineScanner::scanSpace() {
    ++m_pos;
    while (m_pos < m_size && m_line[m_pos] <= u' ' && m_line[m_pos] != 0 &&
           !isLineBreak(m_line[m_pos]))
        ++m_pos;
    return tkSpace;
}

// "$", "\" and everything above 126; a surrogate pair is one character.
TtkTokenKind SqlLineScanner::scanException(char16_t c) {
    bool pair = c >= 0xD800 && c <= 0xDBFF && at(m_pos + 1) >= 0xDC00 && at(m_pos + 1) <= 0xDFFF;
    m_pos += pair ? 2 : 1;
    return tkException;
}

TtkTokenKind SqlLineScanner::single(TtkTokenKind kind) {
    ++m_pos;
    return kind;
}

TtkTokenKind SqlLineScanner::toLineEnd(TtkTokenKind kind) {
    while (m_pos < m_size && !isLineBreak(m_line[m_pos])) ++m_pos;
    return kind;
}

std::vector<SqlToken> ScanSqlLine(const SqlSyntax& syntax, std::u16string_view line,
                                  std::uint8_t& range) {
    SqlLineScanner scanner(syntax, line, range);
    std::vector<SqlToken> tokens;
    SqlToken token;
    while (scanner.next(token)) tokens.push_back(token);
    range = scanner.range();
    return tokens;
}

bool EndsInComment(const SqlSyntax& syntax, std::u16string_view text, std::uint8_t range) {
    SqlLineScanner scanner(syntax, text, range);
    SqlToken token, last;
    while (scanner.next(token)) last = token;
    if (scanner.range() == rsComment) return true;
    if (last.kind != tkComment) return false;
    // A block comment closed before the end lies behind it; a line comment runs to the end.
    const bool closedBlock = (last.start == 0 && range == rsComment) ||
                             text.substr(static_cast<std::size_t>(last.start)).starts_with(u"/*");
    return !closedBlock;
}
