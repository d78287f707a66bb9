// Lexical analyzer: the literal pre-scan, the sign-digit and operator scans, and the tokenizer.
#include "interpreter/lexer.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "interpreter/char_positions.h"
#include "interpreter/error.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/text_codec.h"
#include "platform/rtl/ascii_case.h"

namespace {

// A NUL separates words like a blank: inside a word it would cut every message that names the
// word short, before the place that follows the word.
bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\0';
}
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Like Trim(text) being empty: nothing but control characters and spaces.
bool isBlankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

template <typename Text>
bool startsNumber(const Text& word) {
    return !word.empty() && (word[0] == '+' || word[0] == '-' || isDigit(word[0]));
}

std::string placeText(int line, int column) {
    return std::to_string(line) + "行,第" + std::to_string(column) + "栏";
}

// The record covering each absolute position, so that the walks look positions up directly
// instead of searching the chains at every character. The first record in chain order wins,
// as with the Find functions. Kept as disjoint runs, not a slot per position: a long literal
// would otherwise cost a pointer per character in each of the lexer's indexes.
template <typename T>
class PositionIndex {
public:
    explicit PositionIndex(std::size_t textLength)
        : m_last(static_cast<int>(textLength) + 1), m_hint(m_runs.end()) {}
    // The hint is an iterator: a moved index starts without one.
    PositionIndex(PositionIndex&& other) noexcept
        : m_last(other.m_last), m_runs(std::move(other.m_runs)), m_hint(m_runs.end()) {}
    PositionIndex(const PositionIndex&) = delete;
    PositionIndex& operator=(const PositionIndex&) = delete;
    PositionIndex& operator=(PositionIndex&&) = delete;
    // Covers the positions of the range that no earlier record covers.
    void cover(int from, int to, T* record) {
        from = std::max(from, 1);
        to = std::min(to, m_last);
        auto next = m_runs.upper_bound(from);
        if (next != m_runs.begin() && std::prev(next)->second.to >= from)
            from = std::prev(next)->second.to + 1;
        while (from <= to) {
            const int gapEnd = next == m_runs.end() ? to : std::min(to, next->first - 1);
            if (from <= gapEnd) m_runs.emplace_hint(next, from, Run{gapEnd, record});
            if (next == m_runs.end()) break;
            from = next->second.to + 1;
            ++next;
        }
    }
    T* at(int position) const {
        if (m_hint != m_runs.end() && position >= m_hint->first) {
            // The walks go forward: the run found last, or the gap or run after it, answers.
            if (position <= m_hint->second.to) return m_hint->second.record;
            const auto next = std::next(m_hint);
            if (next == m_runs.end() || position < next->first) return nullptr;
            if (position <= next->second.to) {
                m_hint = next;
                return next->second.record;
            }
        }
        const auto after = m_runs.upper_bound(position);
        if (after == m_runs.begin()) return nullptr;
        m_hint = std::prev(after);
        return position <= m_hint->second.to ? m_hint->second.record : nullptr;
    }

private:
    struct Run {
        int to;
        T* record;
    };
    int m_last;
    std::map<int, Run> m_runs;  // by first position
    mutable typename std::map<int, Run>::const_iterator m_hint;
};

PositionIndex<Tstr_rec> indexRanges(Tstr_rec* first, std::size_t textLength) {
    PositionIndex<Tstr_rec> index(textLength);
    for (Tstr_rec* r = first; r; r = r->next) index.cover(r->start_position, r->end_position, r);
    return index;
}

// Where a search goes on after an occurrence inside a range: behind the range's end.
std::size_t resumeAfter(const Tstr_rec* range, std::size_t occurrence) {
    return std::max<std::size_t>(std::max(range->end_position, 0), occurrence + 1);
}

// Appends to a chain whose first record is published in the program as soon as it exists.
template <typename T>
struct ChainEnd {
    T*& first;
    T* last = nullptr;
    void add(T* record) {
        if (!first) first = record;
        last = record;
    }
};

// ---- literals and comments ----

class LiteralScanner {
public:
    explicit LiteralScanner(Tuser_fun* program)
        : m_program(program), m_chain{program->literal_ranges} {}

    Tstr_rec* run(const std::vector<std::string>& lines) {
        m_program->literal_ranges = nullptr;
        int lastLength = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lastLength = scanLine(lines[i], static_cast<int>(i) + 1);
        }
        if (m_inLiteral) {
            throw InterpreterError(
                "字符引号不对称,行:" + std::to_string(m_open->start_line) +
                    "列:" + std::to_string(m_open->start_column),
                PlaceIn(m_program->registry_entry, m_open->start_line, m_open->start_column));
        }
        if (m_inComment) {
            // A block comment that is never closed runs to the end of the text.
            m_open->end_line = static_cast<int>(lines.size());
            m_open->end_column = lastLength + 2;
            m_open->end_position = m_offset;
        }
        return m_program->literal_ranges;
    }

private:
    // Reads the line in runs up to the next byte that can change the state; the bytes that
    // matter are ASCII, which never occurs inside a multi-byte character. Returns the line's
    // length in characters.
    int scanLine(std::string_view line, int lineNo) {
        m_line = line;
        m_byte = 0;
        m_column = 1;
        while (m_byte < line.size()) {
            if (m_inComment)
                readComment(lineNo);
            else if (m_inLiteral)
                readLiteral(lineNo);
            else if (!readCode(lineNo))
                break;
        }
        if (m_byte < line.size()) skipTo(line.size());
        const int length = m_column - 1;
        // A literal may span lines; leading line breaks are not kept.
        if (m_inLiteral && !isBlankText(m_open->text)) m_open->text += "\r\n";
        m_offset += length + 2;
        return length;
    }

    void readComment(int lineNo) {
        const std::size_t end = m_line.find("*/", m_byte);
        takeUpTo(end == std::string_view::npos ? m_line.size() : end);
        if (end == std::string_view::npos) return;
        close(lineNo, m_column + 1);
        m_inComment = false;
        skipTo(m_byte + 2);
    }

    void readLiteral(int lineNo) {
        const std::size_t at = m_line.find('\'', m_byte);
        takeUpTo(at == std::string_view::npos ? m_line.size() : at);
        if (at != std::string_view::npos) skipTo(m_byte + quote(lineNo, m_column, next()));
    }

    // False after a line comment, which takes the rest of the line.
    bool readCode(int lineNo) {
        const std::size_t special = m_line.find_first_of("'/-", m_byte);
        skipTo(special == std::string_view::npos ? m_line.size() : special);
        if (special == std::string_view::npos) return true;
        const char c = m_line[m_byte];
        const char n = next();
        if (c == '\'') {
            skipTo(m_byte + quote(lineNo, m_column, n));
        } else if ((c == '/' && n == '/') || (c == '-' && n == '-')) {
            AppendChars(open(4, lineNo, m_column)->text, m_line.substr(m_byte));
            skipTo(m_line.size());
            close(lineNo, m_column + 1);
            return false;
        } else if (c == '/' && n == '*') {
            open(4, lineNo, m_column);
            m_inComment = true;
            skipTo(m_byte + 2);
        } else {
            skipTo(m_byte + 1);
        }
        return true;
    }

    char next() const { return m_byte + 1 < m_line.size() ? m_line[m_byte + 1] : '\0'; }

    // Moves to the byte, counting the characters passed.
    void skipTo(std::size_t byte) {
        m_column += static_cast<int>(rtl::utf8Length(m_line.substr(m_byte, byte - m_byte)));
        m_byte = byte;
    }

    // Moves to the byte, adding the characters passed to the open range's text.
    void takeUpTo(std::size_t byte) {
        AppendChars(m_open->text, m_line.substr(m_byte, byte - m_byte));
        skipTo(byte);
    }

    // A quote opens a literal, is half of a doubled quote, or closes the literal. Returns how
    // many characters it took.
    int quote(int lineNo, int column, char next) {
        if (!m_inLiteral) {
            open(3, lineNo, column);
            m_inLiteral = true;
            return 1;
        }
        if (next == '\'') {
            m_open->text += '\'';
            return 2;
        }
        close(lineNo, column);
        m_inLiteral = false;
        return 1;
    }

    Tstr_rec* open(std::uint8_t kind, int lineNo, int column) {
        m_open = NewLiteralRange(m_program, m_chain.last);
        m_chain.add(m_open);
        m_open->kind = kind;
        m_open->start_line = lineNo;
        m_open->start_column = column;
        m_open->start_position = m_offset + column;
        return m_open;
    }

    void close(int lineNo, int column) {
        m_open->end_line = lineNo;
        m_open->end_column = column;
        m_open->end_position = m_offset + column;
    }

    Tuser_fun* m_program;
    ChainEnd<Tstr_rec> m_chain;
    Tstr_rec* m_open = nullptr;  // the literal or block comment being read
    bool m_inLiteral = false;
    bool m_inComment = false;
    int m_offset = 0;
    std::string_view m_line;  // the line being read
    std::size_t m_byte = 0;   // where in it
    int m_column = 1;         // of that byte
};

// ---- the pattern scans ----

// The codes the operator scan looks for, in the order that decides overlaps: ">=" before "="
// and ">", ":" and "=" before ":=" (which therefore never matches).
constexpr std::uint8_t kScannedOperators[] = {0,  1,  2,  3,  5,  6,  7,  8,  9,  10,
                                              11, 15, 16, 18, 19, 20, 21, 22, 29, 30};

bool isWordOperator(int code) {
    return code == OperatorCode::Like || code == OperatorCode::In || code == OperatorCode::Not ||
           code == OperatorCode::And || code == OperatorCode::Or;
}

// Operators are ASCII, so the byte beside one tells: an ASCII byte is a character of its own,
// and any other belongs to a character that is neither blank nor a parenthesis.
bool isWordBoundary(std::string_view text, std::size_t byte) {
    if (byte >= text.size()) return true;
    const char c = text[byte];
    return isBlank(static_cast<unsigned char>(c)) || c == '(' || c == ')';
}

// ---- the tokenizer ----

class Tokenizer {
public:
    Tokenizer(Tuser_fun* program, const std::vector<std::string>& lines, Topr_rec* operators,
              const LexContext& context, Tnum_rec* signs, Tstr_rec* ranges);
    Tstatement_rec* run();

private:
    void step();
    int position() const { return m_offsets[m_line] + m_column; }
    int lineLength() const { return m_offsets[m_line + 1] - m_offsets[m_line]; }
    char32_t current() const { return charAtByte(m_byte); }
    char32_t following() const;
    char32_t preceding() const;
    char32_t charAtByte(std::size_t byte) const;
    void advance(int chars);
    bool startsComment() const;
    void jumpTo(const Tstr_rec* range);
    void skipOperator(const Topr_rec* match);

    void appendToWord(char32_t c);
    void fillWord(Tstatement_rec* token);
    void completeWord();
    void takeLiteral(Tstr_rec* range);
    void takeOperator(const Topr_rec* match, const Tnum_rec* sign);
    bool continuesExponent(const Tnum_rec* sign) const;
    bool mergeOperator(int code);
    bool atOperandStart() const;
    void makeOperatorToken(const Topr_rec* match);
    void closeGroup();
    void openGroup();
    Tstatement_rec* ownerBeforeGroup();
    Tstatement_rec* makeGroupToken(Tstatement_rec* token);
    Tstatement_rec* finish();
    std::string place() const { return placeText(static_cast<int>(m_line) + 1, m_column); }
    // The place() as data, for the error that names it.
    ErrorPlace errorPlace() const {
        return PlaceIn(m_program->registry_entry, static_cast<int>(m_line) + 1, m_column);
    }

    Tuser_fun* m_program;
    const LexContext& m_context;
    // Each line is read as if followed by CR LF; only the walk adds them.
    const std::vector<std::string>& m_lines;
    std::vector<int> m_offsets;  // in characters, of each line and of the text's end
    std::size_t m_length;        // of the whole text, in characters
    PositionIndex<Tstr_rec> m_ranges;
    PositionIndex<Topr_rec> m_operators;
    PositionIndex<Tnum_rec> m_signs;
    Tstatement_rec* m_head = nullptr;
    Tstatement_rec* m_current = nullptr;  // the empty token the next word or operator fills
    std::u32string m_word;                // the pending word
    int m_wordLine = 0;
    int m_wordColumn = 0;
    int m_depth = 0;
    std::size_t m_line = 0;  // 0-based
    int m_column = 1;        // 1-based
    std::size_t m_byte = 0;  // where the column starts in the line
};

std::vector<int> lineOffsets(const std::vector<std::string>& lines) {
    std::vector<int> offsets{0};
    offsets.reserve(lines.size() + 1);
    for (const std::string& line : lines)
        offsets.push_back(offsets.back() + static_cast<int>(rtl::utf8Length(line)) + 2);
    return offsets;
}

Tokenizer::Tokenizer(Tuser_fun* program, const std::vector<std::string>& lines, Topr_rec* operators,
                     const LexContext& context, Tnum_rec* signs, Tstr_rec* ranges)
    : m_program(program),
      m_context(context),
      m_lines(lines),
      m_offsets(lineOffsets(lines)),
      m_length(static_cast<std::size_t>(m_offsets.back())),
      m_ranges(indexRanges(ranges, m_length)),
      m_operators(m_length),
      m_signs(m_length) {
    for (Topr_rec* m = operators; m; m = m->next)
        m_operators.cover(m->position, m->position + m->length - 1, m);
    for (Tnum_rec* m = signs; m; m = m->next)
        m_signs.cover(m->position, m->position + m->length - 1, m);
}

Tstatement_rec* Tokenizer::run() {
    m_head = NewToken(m_program, nullptr, true);
    m_program->tokens = m_head;
    m_current = NewToken(m_program, m_head, false);
    while (m_line < m_lines.size()) {
        if (m_column > lineLength()) {
            ++m_line;
            m_column = 1;
            m_byte = 0;
            continue;
        }
        step();
    }
    return finish();
}

void Tokenizer::step() {
    const int pos = position();
    if (Tstr_rec* range = m_ranges.at(pos)) {
        if (range->kind == 3) {
            takeLiteral(range);
        } else {
            completeWord();
            jumpTo(range);
        }
        return;
    }
    if (startsComment()) throw InterpreterError("注释错误!");
    if (const Topr_rec* match = m_operators.at(pos)) {
        takeOperator(match, m_signs.at(pos));
        return;
    }
    const char32_t c = current();
    if (c == U')') {
        closeGroup();
    } else if (c == U'(') {
        openGroup();
    } else if (c == U'[' && !m_word.empty() && preceding() != U'.') {
        // name[col] is two words; dbo.[t] stays one.
        completeWord();
        appendToWord(c);
    } else if (isBlank(c)) {
        completeWord();
    } else {
        appendToWord(c);
    }
    advance(1);
}

char32_t Tokenizer::charAtByte(std::size_t byte) const {
    const std::string& line = m_lines[m_line];
    if (byte < line.size()) return CharAt(line, byte);
    const std::size_t past = byte - line.size();
    return past == 0 ? U'\r' : past == 1 ? U'\n' : 0;
}

char32_t Tokenizer::following() const {
    const std::string& line = m_lines[m_line];
    return charAtByte(m_byte < line.size() ? CharEnd(line, m_byte) : m_byte + 1);
}

char32_t Tokenizer::preceding() const {
    const std::string& line = m_lines[m_line];
    if (m_column <= 1) return 0;
    if (m_byte <= line.size()) return CharBefore(line, m_byte);
    return m_byte == line.size() + 1 ? U'\r' : U'\n';
}

void Tokenizer::advance(int chars) {
    const std::string& line = m_lines[m_line];
    m_column += chars;
    for (; chars > 0 && m_byte < line.size(); --chars) m_byte = CharEnd(line, m_byte);
    m_byte += static_cast<std::size_t>(std::max(chars, 0));
}

bool Tokenizer::startsComment() const {
    const char32_t c = current();
    const char32_t n = following();
    return (c == U'/' && (n == U'/' || n == U'*')) || (c == U'-' && n == U'-');
}

void Tokenizer::jumpTo(const Tstr_rec* range) {
    const std::size_t endLine = static_cast<std::size_t>(std::max(range->end_line, 0));
    if (endLine == 0) {  // still open: it runs to the end of the text
        m_line = m_lines.size();
    } else if (endLine - 1 > m_line || (endLine - 1 == m_line && range->end_column >= m_column)) {
        if (endLine - 1 > m_line) {
            m_line = endLine - 1;
            m_column = 1;
            m_byte = 0;
        }
        advance(range->end_column + 1 - m_column);
    } else {
        advance(1);  // a range that ends behind us cannot move the walk backwards
    }
}

void Tokenizer::skipOperator(const Topr_rec* match) {
    advance(std::max(match->position + match->length - position(), 1));
}

void Tokenizer::appendToWord(char32_t c) {
    if (m_word.empty()) {
        m_wordLine = static_cast<int>(m_line) + 1;
        m_wordColumn = m_column;
    }
    m_word += c;
}

void Tokenizer::fillWord(Tstatement_rec* token) {
    token->text = rtl::u32ToUtf8(m_word);
    token->line = m_wordLine;
    token->column = m_wordColumn;
    m_word.clear();
}

void Tokenizer::completeWord() {
    if (m_word.empty()) return;
    fillWord(m_current);
    ClassifyWord(m_program, m_current, m_context);
    m_current = NewToken(m_program, m_current, false);
}

// N'...' is an ordinary string; any other word glued to a quote is an error. The walk only goes
// forward, so each literal is taken once: its text moves into the token.
void Tokenizer::takeLiteral(Tstr_rec* range) {
    if (!m_word.empty()) {
        if (m_word != U"n")
            throw InterpreterError("语法错误,在第" + place() + ":" + rtl::u32ToUtf8(m_word),
                                   errorPlace());
        m_word.clear();
    }
    m_current->token_kind = TokenKind::Literal;
    m_current->type_code = TypeCode::Char;
    m_current->text = std::move(range->text);
    m_current->line = static_cast<int>(m_line) + 1;
    m_current->column = m_column;
    jumpTo(range);
    m_current = NewToken(m_program, m_current, false);
}

void Tokenizer::takeOperator(const Topr_rec* match, const Tnum_rec* sign) {
    const int code = match->operator_code;
    if (!m_word.empty()) {
        if (continuesExponent(sign)) {
            appendToWord(current());
            advance(1);
            return;
        }
        fillWord(m_current);
        if (code == OperatorCode::Colon)
            m_current->token_kind = TokenKind::Label;
        else
            ClassifyWord(m_program, m_current, m_context);
        m_current = NewToken(m_program, m_current, false);
    } else {
        if (mergeOperator(code)) {
            skipOperator(match);
            return;
        }
        if ((code == OperatorCode::Plus || code == OperatorCode::Minus) && sign &&
            atOperandStart()) {
            appendToWord(current());  // a signed number: the digits follow
            advance(1);
            return;
        }
    }
    makeOperatorToken(match);
}

// The operator scan splits 1e-5 at its sign; a number word ending in "e" takes the sign back.
bool Tokenizer::continuesExponent(const Tnum_rec* sign) const {
    return sign && startsNumber(m_word) && m_word.back() == U'e';
}

// "is not", "not like" and "not in" become one token that keeps the first word's text.
bool Tokenizer::mergeOperator(int code) {
    Tstatement_rec* prior = m_current->prior;
    if (!prior) return false;
    if (code == OperatorCode::Not && prior->token_kind == OperatorCode::Is) {
        prior->token_kind = OperatorCode::IsNot;
    } else if (code == OperatorCode::Like && prior->token_kind == OperatorCode::Not) {
        prior->token_kind = OperatorCode::NotLike;
    } else if (code == OperatorCode::In && prior->token_kind == OperatorCode::Not) {
        prior->token_kind = OperatorCode::NotIn;
    } else {
        return false;
    }
    return true;
}

bool Tokenizer::atOperandStart() const {
    const Tstatement_rec* prior = m_current->prior;
    return !prior || IsOperatorKind(prior->token_kind);
}

void Tokenizer::makeOperatorToken(const Topr_rec* match) {
    const int code = match->operator_code;
    Tstatement_rec* token = m_current;
    Tstatement_rec* last = token;
    const bool unary =
        (code == OperatorCode::Plus || code == OperatorCode::Minus) && atOperandStart();
    token->token_kind = static_cast<std::uint8_t>(code);
    token->text = OperatorText(code);
    token->type_code = TypeCode::Char;
    token->line = static_cast<int>(m_line) + 1;
    token->column = m_column;
    if (unary) {
        // -x reads as -1 * x in expressions; SQL text leaves the synthetic "*" out.
        token->token_kind = TokenKind::Literal;
        token->type_code = TypeCode::Integer;
        token->number_value = code == OperatorCode::Plus ? 1 : -1;
        last = InsertTokenAfter(m_program, token, "*", true);
        last->token_kind = OperatorCode::Multiply;
        last->type_code = TypeCode::Integer;
    }
    skipOperator(match);
    m_current = NewToken(m_program, last, false);
}

void Tokenizer::closeGroup() {
    const bool hadWord = !m_word.empty();
    --m_depth;
    if (hadWord) {
        fillWord(m_current);
        ClassifyWord(m_program, m_current, m_context);
    }
    Tstatement_rec* first = m_current;
    while (first->prior) first = first->prior;
    Tstatement_rec* owner = first->parent;
    if (!owner) throw InterpreterError("缺少左括号,在第" + place(), errorPlace());
    // An empty current token goes; when it was alone, the owner keeps no child group.
    if (!hadWord) FreeToken(m_program, m_current);
    m_current = NewToken(m_program, owner, false);
}

void Tokenizer::openGroup() {
    ++m_depth;
    Tstatement_rec* owner;
    if (!m_word.empty()) {
        fillWord(m_current);
        ClassifyWord(m_program, m_current, m_context);
        owner = m_current;
        if (owner->token_kind == TokenKind::Keyword && owner->text == "exec")
            owner->token_kind = TokenKind::ProcedureCall;
        else if (owner->token_kind == TokenKind::Keyword)
            owner = makeGroupToken(NewToken(m_program, owner, false));
        else if (owner->token_kind == TokenKind::Identifier)
            owner->token_kind = TokenKind::Call;
    } else {
        owner = ownerBeforeGroup();
    }
    Tstatement_rec* first = NewToken(m_program, nullptr, true);
    first->parent = owner;
    owner->child = first;
    m_current = first;
}

// "(" after a blank: a call-like word before it owns the group, else a group token does.
Tstatement_rec* Tokenizer::ownerBeforeGroup() {
    Tstatement_rec* prior = m_current->prior;
    if (!prior) return makeGroupToken(m_current);
    if (prior->token_kind == TokenKind::Keyword && prior->text == "exec")
        prior->token_kind = TokenKind::ProcedureCall;
    const int kind = prior->token_kind;
    if (kind != TokenKind::Identifier && kind != TokenKind::Call && kind != TokenKind::TypeWord &&
        kind != TokenKind::ProcedureCall)
        return makeGroupToken(m_current);
    if (prior->child) throw InterpreterError("解析错误000020,在第" + place(), errorPlace());
    if (kind == TokenKind::Identifier) prior->token_kind = TokenKind::Call;
    FreeToken(m_program, m_current);
    return prior;
}

Tstatement_rec* Tokenizer::makeGroupToken(Tstatement_rec* token) {
    token->token_kind = TokenKind::Group;
    token->type_code = TypeCode::Var;
    token->text = "(";
    token->line = static_cast<int>(m_line) + 1;
    token->column = m_column;
    return token;
}

Tstatement_rec* Tokenizer::finish() {
    completeWord();
    if (m_depth != 0) throw InterpreterError("括号不对称!");
    if (m_current->prior == m_head) {  // no token was made
        FreeToken(m_program, m_current);
        FreeToken(m_program, m_head);
        m_program->tokens = nullptr;
        return nullptr;
    }
    FreeToken(m_program, m_current);
    Tstatement_rec* first = m_head->next;
    // A dynamic text that starts with a procedure or a known program runs as exec.
    if (m_context.textKind == TextKind::Dynamic &&
        (first->token_kind == TokenKind::ProcedureCall ||
         (first->token_kind == TokenKind::Identifier && m_context.callees &&
          m_context.callees->IsKnownProgram(first->text)))) {
        Tstatement_rec* exec = InsertTokenAfter(m_program, m_head, "exec", true);
        exec->line = first->line;  // the head has no place of its own
        exec->column = first->column;
    }
    return m_head;
}

// ---- word classification ----

void classifyNumber(const Tuser_fun* program, Tstatement_rec* token) {
    const std::string& word = token->text;
    token->token_kind = TokenKind::Literal;
    token->type_code =
        word.find_first_of(".e") != std::string::npos ? TypeCode::Float : TypeCode::Integer;
    try {
        token->number_value = rtl::textToFloat(word);
    } catch (const rtl::ConvertError& e) {
        throw InterpreterError(std::string(e.what()) + "\r\n" + TokenPosText(token),
                               TokenPlace(program->registry_entry, token));
    }
    // A whole number no int can hold is a float, as its value is: typed int it could only
    // overflow wherever it is used.
    if (token->type_code == TypeCode::Integer && !FitsInteger(token->number_value))
        token->type_code = TypeCode::Float;
}

Tvar_rec* findParameter(Tuser_fun* program, const std::string& name) {
    for (Tvar_rec* v = program->parameters; v; v = v->next)
        if (v->name == name) return v;
    return nullptr;
}

// ":name" in an SQL or dynamic text: one token ":name" for a varchar parameter "name".
void makeSqlParameter(Tuser_fun* program, Tstatement_rec* token) {
    const std::string name = token->text;
    token->token_kind = TokenKind::Identifier;
    if (!findParameter(program, name)) {
        Tvar_rec* parameter = NewVar(program, program->parameters, true);
        program->parameters = parameter;
        MarkChainsChanged(program);
        parameter->type_code = TypeCode::Varchar;
        parameter->name = name;
        parameter->alias = ":" + name;
    }
    Tstatement_rec* colon = token->prior;
    if (Tstatement_rec* owner = colon->parent) {
        token->parent = owner;
        owner->child = token;
        colon->parent = nullptr;
    }
    UnlinkToken(program, colon);
    token->text = ":" + name;
}

// The joined text serves only these two scans: it goes before the tokenizer makes its tokens.
void scanPatterns(Tuser_fun* program) {
    const std::string text = joinLines(program->source_lines);
    ScanSignedDigits(program, text, program->literal_ranges);
    ScanOperators(program, text, program->literal_ranges);
}

}  // namespace

// ---- records of the scans ----

Tstr_rec* NewLiteralRange(Tuser_fun* program, Tstr_rec* previous) {
    Tstr_rec* range = program->literal_range_records.create();
    if (previous) {
        range->previous = previous;
        range->next = previous->next;
        if (previous->next) previous->next->previous = range;
        previous->next = range;
    }
    return range;
}

Topr_rec* NewOperatorMatch(Tuser_fun* program, Topr_rec* previous) {
    Topr_rec* match = program->operator_match_records.create();
    if (previous) {
        match->next = previous->next;
        previous->next = match;
    }
    return match;
}

Tnum_rec* NewSignDigitMatch(Tuser_fun* program, Tnum_rec* previous) {
    Tnum_rec* match = program->sign_digit_records.create();
    if (previous) {
        match->next = previous->next;
        previous->next = match;
    }
    return match;
}

void FreeLiteralRange(Tuser_fun* program, Tstr_rec* range) {
    if (!program->literal_range_records.release(range)) return;
    if (range->previous && range->previous->next == range) range->previous->next = range->next;
    if (range->next && range->next->previous == range) range->next->previous = range->previous;
    range->previous = range->next = nullptr;
}

void FreeOperatorMatch(Tuser_fun* program, Topr_rec* match) {
    program->operator_match_records.release(match);
}

void FreeSignDigitMatch(Tuser_fun* program, Tnum_rec* match) {
    program->sign_digit_records.release(match);
}

void FreeLiteralRanges(Tuser_fun* program, Tstr_rec* first) {
    while (first && program->literal_range_records.release(first)) first = first->next;
}

void FreeOperatorMatches(Tuser_fun* program, Topr_rec* first) {
    while (first && program->operator_match_records.release(first)) first = first->next;
}

void FreeSignDigitMatches(Tuser_fun* program, Tnum_rec* first) {
    while (first && program->sign_digit_records.release(first)) first = first->next;
}

Tstr_rec* FindLiteralRange(Tstr_rec* first, int position) {
    for (Tstr_rec* r = first; r; r = r->next)
        if (r->start_position <= position && position <= r->end_position) return r;
    return nullptr;
}

Topr_rec* FindOperatorMatch(Topr_rec* first, int position) {
    for (Topr_rec* m = first; m; m = m->next)
        if (m->position <= position && position <= m->position + m->length - 1) return m;
    return nullptr;
}

Tnum_rec* FindSignDigitMatch(Tnum_rec* first, int position) {
    for (Tnum_rec* m = first; m; m = m->next)
        if (m->position <= position && position <= m->position + m->length - 1) return m;
    return nullptr;
}

// ---- the passes ----

std::string joinLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Tstr_rec* ScanLiterals(Tuser_fun* program, const std::vector<std::string>& lines) {
    return LiteralScanner(program).run(lines);
}

Tnum_rec* ScanSignedDigits(Tuser_fun* program, std::string_view text, Tstr_rec* ranges) {
    const CharPositions chars(text);
    const PositionIndex<Tstr_rec> literals = indexRanges(ranges, chars.charCount());
    program->sign_digit_matches = nullptr;
    ChainEnd<Tnum_rec> chain{program->sign_digit_matches};
    for (int index = 0; index < 20; ++index) {
        const char pattern[2] = {index < 10 ? '+' : '-', static_cast<char>('0' + index % 10)};
        const std::string_view needle(pattern, 2);
        std::size_t p = text.find(needle);
        while (p != std::string_view::npos) {
            const std::size_t at = chars.indexOf(p);
            const int position = static_cast<int>(at) + 1;
            if (const Tstr_rec* range = literals.at(position)) {
                p = text.find(needle, chars.byteOf(resumeAfter(range, at)));
                continue;
            }
            chain.add(NewSignDigitMatch(program, chain.last));
            chain.last->position = position;
            chain.last->length = 2;
            chain.last->index = static_cast<std::uint8_t>(index);
            p = text.find(needle, p + 2);
        }
    }
    return program->sign_digit_matches;
}

Topr_rec* ScanOperators(Tuser_fun* program, std::string_view text, Tstr_rec* ranges) {
    const CharPositions chars(text);
    const PositionIndex<Tstr_rec> literals = indexRanges(ranges, chars.charCount());
    PositionIndex<Topr_rec> matched(chars.charCount());
    program->operator_matches = nullptr;
    ChainEnd<Topr_rec> chain{program->operator_matches};
    for (const std::uint8_t code : kScannedOperators) {
        const std::string needle = OperatorText(code);
        std::size_t p = text.find(needle);
        while (p != std::string_view::npos) {
            const std::size_t at = chars.indexOf(p);
            const int position = static_cast<int>(at) + 1;
            if (const Tstr_rec* range = literals.at(position)) {
                p = text.find(needle, chars.byteOf(resumeAfter(range, at)));
            } else if (const Topr_rec* earlier = matched.at(position)) {
                p = text.find(needle, chars.byteOf(earlier->position - 1 + earlier->length));
            } else if (isWordOperator(code) && !((p == 0 || isWordBoundary(text, p - 1)) &&
                                                 isWordBoundary(text, p + needle.size()))) {
                p = text.find(needle, p + 1);  // part of a longer word
            } else {
                chain.add(NewOperatorMatch(program, chain.last));
                chain.last->position = position;
                chain.last->length = static_cast<int>(needle.size());
                chain.last->operator_code = code;
                matched.cover(position, position + chain.last->length - 1, chain.last);
                p = text.find(needle, p + needle.size());
            }
        }
    }
    return program->operator_matches;
}

Tstatement_rec* Tokenize(Tuser_fun* program, const std::vector<std::string>& lines,
                         Topr_rec* operators, const LexContext& context, Tnum_rec* signs,
                         Tstr_rec* ranges) {
    return Tokenizer(program, lines, operators, context, signs, ranges).run();
}

void ClassifyWord(Tuser_fun* program, Tstatement_rec* token, const LexContext& context) {
    if (!token || token->token_kind != TokenKind::Word) return;
    token->null_flag = 0;
    const std::string& word = token->text;
    if (word == "true" || word == "false") {
        token->token_kind = TokenKind::Literal;
        token->type_code = TypeCode::Bool;
        token->bool_value = word == "true" ? 1 : 0;
        return;
    }
    if (word == "null") {
        token->token_kind = TokenKind::Literal;
        token->type_code = TypeCode::Null;
        token->null_flag = 1;
        return;
    }
    if (word == "is") {
        token->token_kind = OperatorCode::Is;
        token->type_code = TypeCode::Char;
        return;
    }
    if (startsNumber(word)) {
        classifyNumber(program, token);
        return;
    }
    token->type_code = TypeCode::Char;
    Tstatement_rec* prior = token->prior;
    if (isKeyword(word)) {
        token->token_kind = TokenKind::Keyword;
        // print x reads as exec print x; exec print x already is that.
        const bool afterExec = prior && prior->text == "exec" &&
                               (prior->token_kind == TokenKind::Keyword || prior->synthetic);
        if (word == "print" && prior && afterExec) token->token_kind = TokenKind::ProcedureCall;
        if (word == "print" && prior && !afterExec) {
            token->token_kind = TokenKind::ProcedureCall;
            Tstatement_rec* exec = InsertTokenAfter(program, prior, "exec", true);
            // The statement begins at "print": its place is the one errors and the debugger show.
            exec->line = token->line;
            exec->column = token->column;
        }
        return;
    }
    if (IsDatePartOrTypeWord(word))
        token->token_kind = TokenKind::TypeWord;
    else if (context.callees && context.callees->ClassifyCallee(word) == 2)
        token->token_kind = TokenKind::ProcedureCall;
    else
        token->token_kind = TokenKind::Identifier;
    if (token->token_kind == TokenKind::TypeWord && prior && prior->text == "as")
        prior->token_kind = TokenKind::Comma;
    if (context.textKind != TextKind::Program && prior &&
        prior->token_kind == OperatorCode::Colon &&
        (token->token_kind == TokenKind::Identifier || token->token_kind == TokenKind::TypeWord))
        makeSqlParameter(program, token);
}

Tstatement_rec* LexProgram(Tuser_fun* program, const LexContext& context) {
    program->error_text.clear();
    // An earlier compile lower-cased the lines in place; starting again from the text as typed
    // lets a second compile read the literals (and reach the outcome) of the first.
    program->setSource(std::string(program->source));
    if (program->source_lines.empty()) return nullptr;
    try {
        ScanLiterals(program, program->source_lines);
        for (std::string& line : program->source_lines) line = rtl::lowerAscii(std::move(line));
        scanPatterns(program);
        return Tokenize(program, program->source_lines, program->operator_matches, context,
                        program->sign_digit_matches, program->literal_ranges);
    } catch (const InterpreterError& e) {
        program->error_text = e.what();
        throw;
    }
}
