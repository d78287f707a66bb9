// Alias resolution: a backward scan to the clause keyword, a search from it for the keyword that
// starts the statement's table list, and a forward walk through that list.
#include "workbench/sqledit/alias_resolver.h"

#include <array>
#include <optional>

#include "workbench/sqledit/sql_syntax.h"

namespace {

bool isBlank(QChar c) { return c.unicode() <= u' '; }

QString lowerAscii(const QString& text) {
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

// The word or the delimiter at a place, or neither outside its line.
struct Token {
    enum class Kind { None, Word, Delimiter } kind = Kind::None;
    QString word;
    QChar delimiter;
    int first = 0;  // columns of the word or delimiter; the place itself for None
    int last = 0;
    int line = 0;

    bool isWord() const { return kind == Kind::Word; }
    bool isDelimiter(char16_t c) const { return kind == Kind::Delimiter && delimiter == c; }
    bool isSolidDelimiter() const { return kind == Kind::Delimiter && !isBlank(delimiter); }
};

// Reads tokens line by line, keeping the last line read: the scans walk one line for a while.
class TokenReader {
public:
    TokenReader(const TextLines& lines, const WordKinds& kinds) : m_lines(lines), m_kinds(kinds) {}

    Token at(TextPlace place) const {
        const QString& text = line(place.line);
        Token t;
        t.first = t.last = place.column;
        t.line = place.line;
        if (place.column < 1 || place.column > text.size()) return t;
        const int index = place.column - 1;
        if (!isIdent(text[index])) {
            t.kind = Token::Kind::Delimiter;
            t.delimiter = text[index];
            return t;
        }
        int begin = index, end = index;
        while (begin > 0 && isIdent(text[begin - 1])) --begin;
        while (end + 1 < text.size() && isIdent(text[end + 1])) ++end;
        t.kind = Token::Kind::Word;
        t.word = text.mid(begin, end - begin + 1);
        t.first = begin + 1;
        t.last = end + 1;
        return t;
    }

    // The column before the token, or the end of the line above; false above the first line.
    bool before(const Token& t, TextPlace& place) const {
        place = {t.first - 1, t.line};
        if (place.column >= 1) return true;
        if (t.line == 0) return false;
        place = {int(line(t.line - 1).size()), t.line - 1};
        return true;
    }

    // The column after the token, or column 1 of the next line; false after the last line.
    bool after(const Token& t, TextPlace& place) const {
        place = {t.last + 1, t.line};
        if (place.column <= line(t.line).size()) return true;
        if (t.line + 1 >= m_lines.lineCount()) return false;
        place = {1, t.line + 1};
        return true;
    }

    TtkTokenKind kindOf(const QString& lowerWord) const { return m_kinds.KeywordKind(lowerWord); }

private:
    bool isIdent(QChar c) const { return m_kinds.isIdentifierChar(c.unicode()); }

    const QString& line(int index) const {
        if (index != m_cachedIndex) {
            m_cached = index >= 0 && index < m_lines.lineCount() ? m_lines.line(index) : QString();
            m_cachedIndex = index;
        }
        return m_cached;
    }

    const TextLines& m_lines;
    const WordKinds& m_kinds;
    mutable int m_cachedIndex = -1;
    mutable QString m_cached;
};

// How a clause keyword leads to the statement's table list. "outer" ("left outer join") and
// "as" ("orders as o") are read past like the other words of a table list.
struct ClauseRule {
    QStringView keyword;
    QStringView target;
    QStringView otherTarget;
    bool forward;
    QStringView skip;  // keywords passed over, found by a plain substring test
    bool remember;     // on failure, go on before the clause (outer statements)
};

constexpr std::array kClauseRules = {
    ClauseRule{u"select", u"from", u"", true, u"", true},
    ClauseRule{u"set", u"update", u"", false, u"", false},
    ClauseRule{u"where", u"from", u"update", false,
               u",set,full,join,on,left,right,and,or,not,inner,outer,as,", true},
    ClauseRule{u"on", u"from", u"", false, u",full,join,on,left,right,and,or,not,inner,outer,as",
               true},
    ClauseRule{u"join", u"from", u"", false, u",full,join,on,left,right,and,or,not,inner,outer,as",
               true},
    ClauseRule{u"into", u"insert", u"", false, u"", false},
    ClauseRule{
        u"by", u"from", u"", false,
        u",set,full,join,on,left,right,and,or,not,inner,outer,as,where,order,group,by,in,like,"
        u"exists,is,null,",
        false},
};

// Keywords that do not end a table list ("outer" as in "left outer join").
constexpr QStringView kTableListWords =
    u"into,full,join,right,left,on,inner,and,not,or,like,is,"
    u"null,outer,";

// Keywords of a condition that the backward scan reads past.
constexpr std::array<QStringView, 8> kConditionWords = {u"and",    u"or",   u"not", u"in",
                                                        u"exists", u"like", u"is",  u"null"};

bool isConditionWord(const QString& word) {
    for (QStringView w : kConditionWords)
        if (word == w) return true;
    return false;
}

const ClauseRule* clauseRule(const QString& keyword) {
    for (const ClauseRule& rule : kClauseRules)
        if (keyword == rule.keyword) return &rule;
    return nullptr;
}

class AliasResolver {
public:
    AliasResolver(const TextLines& lines, const WordKinds& kinds) : m_reader(lines, kinds) {}

    AliasResolution resolve(TextPlace place, const QString& word, QChar typed) {
        bool again = false;
        TtkTokenKind kind = tkComment;
        QString current = word;
        // A clause without the alias sends the resolution on before that clause, once per
        // enclosing statement: each round starts left of the previous one.
        while (pass(place, current, typed, again, kind) == Pass::Again) {
            place = m_remembered;
            current = m_alias;
            typed = QChar();
            again = true;
            kind = tkUnknown;
        }
        return {m_name, m_kind};
    }

private:
    enum class Pass { Done, Again };
    enum class Scan { Done, Clause };

    Pass pass(TextPlace place, const QString& word, QChar typed, bool again, TtkTokenKind kind) {
        m_name.clear();
        m_kind = kind;
        m_firstWord = true;
        m_takeAlias = m_remember = m_atTop = false;
        m_depth = 0;
        m_previous.clear();
        m_alias.clear();
        m_current.clear();
        if (!start(lowerAscii(word), typed)) return Pass::Done;
        if (again) {
            m_firstWord = false;
            m_alias = lowerAscii(word);
        }
        if (scanBackward(place, again) == Scan::Done) return Pass::Done;
        const ClauseRule* rule = clauseRule(m_current);
        if (!rule) return Pass::Done;
        m_remember = rule->remember;
        std::optional<Token> target = searchTarget(*rule);
        if (!target) return Pass::Done;
        if (m_remember) m_remembered = rememberedPlace(*target, rule->forward);
        if (walkTableList(*target)) return Pass::Done;
        return m_remember ? Pass::Again : Pass::Done;
    }

    // The word being completed and the typed character; false ends the resolution.
    bool start(QString word, QChar typed) {
        if (typed == u',' || typed == u'.') {
            m_previous = typed;
            m_firstWord = false;
            if (typed == u'.') {
                m_alias = m_current = word;
                if (word.startsWith(u'#')) word.remove(0, 1);
                m_kind = m_reader.kindOf(word);
            }
            return true;
        }
        if (!typed.isNull()) word += lowerAscii(QString(typed));
        if (word.isEmpty()) return true;
        if (word.startsWith(u'@')) return false;
        const TtkTokenKind kind = m_reader.kindOf(word);
        return kind == tkIdentifier || kind == tkUnknown;
    }

    bool scanStops() const {
        return m_atTop || m_kind == tkProcedure || m_kind == tkKey ||
               (m_kind == tkTableName && m_current == m_alias);
    }

    // Backwards to the clause keyword; Done when the resolution is over (m_name may be set).
    Scan scanBackward(TextPlace& place, bool& again) {
        for (;;) {
            while (!scanStops()) {
                m_kind = tkUnknown;
                m_token = m_reader.at(place);
                if (m_token.isWord()) {
                    if (readWordBackward() == Scan::Done) return Scan::Done;
                } else if (m_token.isSolidDelimiter()) {
                    if (readDelimiterBackward() == Scan::Done) return Scan::Done;
                }
                if (!m_reader.before(m_token, place)) m_atTop = true;
            }
            if (m_kind == tkProcedure || m_kind == tkTableName) {
                m_name = m_current;
                return Scan::Done;
            }
            if (m_kind != tkKey) return Scan::Done;
            if (!again) return Scan::Clause;
            // A select reached again is the select list of a nested statement: read past it.
            again = false;
            if (m_current != u"select") return Scan::Done;
            m_kind = tkUnknown;
        }
    }

    Scan readWordBackward() {
        const QString word = lowerAscii(m_token.word);
        if (m_takeAlias) {
            m_alias = word;
            m_takeAlias = false;
        }
        m_kind = m_reader.kindOf(word);
        m_current = word;
        if (m_firstWord) {
            m_firstWord = false;
            if ((m_kind != tkFunction && m_kind != tkKey) || word == u"update" || word == u"join" ||
                word == u"from")
                return Scan::Done;
        }
        if (m_previous == u"." && (m_kind == tkProcedure || m_kind == tkKey)) {
            m_name = QStringLiteral(".");
            return Scan::Done;
        }
        if (m_kind == tkKey && isConditionWord(word)) m_kind = tkUnknown;
        m_previous = word;
        return Scan::Clause;
    }

    Scan readDelimiterBackward() {
        const QChar d = m_token.delimiter;
        if (m_previous == u"." || (d == u'.' && m_token.first == 1)) {
            m_name = QStringLiteral(".");
            return Scan::Done;
        }
        if (d == u';') return Scan::Done;
        if (d == u'.' && m_alias.isEmpty()) m_takeAlias = true;
        if (d == u'\'' && m_firstWord) return Scan::Done;
        m_kind = tkUnknown;
        m_firstWord = false;
        m_previous = d;
        return Scan::Clause;
    }

    // Brackets nest; ";" ends the statement. False at ";".
    bool countBrackets(const Token& t) {
        if (t.isDelimiter(u'(')) ++m_depth;
        if (t.isDelimiter(u')')) --m_depth;
        return !t.isDelimiter(u';');
    }

    // From the clause keyword to the keyword starting the table list; nothing when the search
    // ends elsewhere.
    std::optional<Token> searchTarget(const ClauseRule& rule) {
        Token t = m_token;
        TtkTokenKind kind = tkUnknown;
        QString word;
        while (kind != tkKey || rule.skip.contains(word)) {
            TextPlace place;
            if (!(rule.forward ? m_reader.after(t, place) : m_reader.before(t, place)))
                return std::nullopt;
            t = m_reader.at(place);
            kind = tkUnknown;
            word.clear();
            if (t.isWord()) {
                word = lowerAscii(t.word);
                if (m_depth == 0) kind = m_reader.kindOf(word);
            } else if (!countBrackets(t)) {
                return std::nullopt;
            }
        }
        if (word == rule.target || (!rule.otherTarget.isEmpty() && word == rule.otherTarget))
            return t;
        m_remember = false;
        return std::nullopt;
    }

    TextPlace rememberedPlace(const Token& target, bool forward) const {
        return forward ? TextPlace{target.first, target.line}
                       : TextPlace{target.first - 1, target.line};
    }

    // Forwards through the table list after its keyword; true when the resolution is over.
    bool walkTableList(Token t) {
        for (;;) {
            TextPlace place;
            if (!m_reader.after(t, place)) return false;
            t = m_reader.at(place);
            if (!t.isWord()) {
                if (!countBrackets(t)) return true;
                continue;
            }
            // Inside brackets (a derived table, a procedure's arguments) a word is neither a
            // table nor an alias of this list, and the table an alias follows stays the one
            // before the brackets.
            if (m_depth != 0) continue;
            QString word = lowerAscii(t.word);
            if (word.startsWith(u'#')) word.remove(0, 1);
            const TtkTokenKind kind = m_reader.kindOf(word);
            if (!m_alias.isEmpty() ? word == m_alias : kind == tkTableName) {
                // A table's alias follows the table (an alias naming a table is that table).
                m_name = kind == tkTableName || m_alias.isEmpty() ? word : m_previous;
                m_kind = tkTableName;
                return true;
            }
            if (word == u"as") continue;  // "orders as o": the alias still follows its table
            if (kind == tkKey && !kTableListWords.contains(word)) return false;
            m_previous = word;
        }
    }

    TokenReader m_reader;
    Token m_token;  // the token the backward scan read last
    QString m_name;
    TtkTokenKind m_kind = tkComment;
    bool m_firstWord = true, m_takeAlias = false, m_remember = false, m_atTop = false;
    int m_depth = 0;
    QString m_previous, m_alias, m_current;
    TextPlace m_remembered;
};

}  // namespace

AliasResolution ResolveAliasTable(const TextLines& lines, const WordKinds& kinds, TextPlace place,
                                  const QString& word, QChar typed) {
    return AliasResolver(lines, kinds).resolve(place, word, typed);
}

bool SyntaxWordKinds::isIdentifierChar(char16_t c) const { return m_syntax.isIdentifierChar(c); }

TtkTokenKind SyntaxWordKinds::KeywordKind(const QString& lowerWord) const {
    return m_syntax.KeywordKind(std::u16string_view(
        reinterpret_cast<const char16_t*>(lowerWord.utf16()), std::size_t(lowerWord.size())));
}
