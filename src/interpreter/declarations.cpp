// The declaring statements: var, declare, and the header of a procedure or function with its
// parameter list. Each builds a node whose variable list holds the declared variables.
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/token_list.h"
#include "interpreter/vocabulary.h"

namespace {

bool isKind(const Tstatement_rec* t, std::uint8_t kind) { return t && t->token_kind == kind; }
bool isKeyword(const Tstatement_rec* t) { return isKind(t, TokenKind::Keyword); }
bool isKeyword(const Tstatement_rec* t, const char* word) {
    return isKeyword(t) && t->text == word;
}
bool isSemicolon(const Tstatement_rec* t) { return isKind(t, TokenKind::Semicolon); }
bool isEqualSign(const Tstatement_rec* t) { return isKind(t, OperatorCode::Equal); }
// Kind 29 is "," and also an "as" that the lexer found before a type word.
bool isSeparator(const Tstatement_rec* t) { return isKind(t, TokenKind::Comma); }
bool isComma(const Tstatement_rec* t) { return isSeparator(t) && t->text == ","; }
bool isName(const Tstatement_rec* t) {
    return isKind(t, TokenKind::Identifier) || isKind(t, TokenKind::TypeWord);
}
// "as", "returns", "out": plain words, or kind 29 for an "as" before a type word.
bool isWord(const Tstatement_rec* t, const char* word) {
    return (isKind(t, TokenKind::Identifier) || isSeparator(t)) && t->text == word;
}

std::string lineText(const Tstatement_rec* t) { return "第" + std::to_string(t->line) + "行"; }

[[noreturn]] void entryError(const Tuser_fun* program, const std::string& text) {
    RaiseRuntimeError(program->registry_entry, nullptr, text);
}

Tstatement_rec* lastTokenFrom(Tstatement_rec* t) {
    while (t->next) t = t->next;
    return t;
}

// The variables of one node in the order written; the node's list is the first of them.
class VariableChain {
public:
    VariableChain(Tuser_fun* program, Tnode_rec* node) : m_program(program), m_node(node) {}

    // A new variable named after the token, its value copied from it with the text emptied.
    Tvar_rec* append(const Tstatement_rec* nameToken) {
        Tvar_rec* v = NewVar(m_program, m_last, false);
        if (!m_node->variables) m_node->variables = v;
        m_last = v;
        v->declaring_node = m_node;
        static_cast<Tdata_rec&>(*v) = *nameToken;
        v->text.clear();
        v->token_kind = TokenKind::Identifier;
        v->variable = nullptr;
        v->name = nameToken->text;
        v->out_flag = 0;
        return v;
    }

private:
    Tuser_fun* m_program;
    Tnode_rec* m_node;
    Tvar_rec* m_last = nullptr;
};

// A declared variable starts null with the declared type.
void giveType(Tvar_rec* v, const Tdata_rec& type) {
    v->type_code = type.type_code;
    v->length = type.length;
    v->scale = type.scale;
    v->null_flag = 1;
}

// The walk of declare and of a parameter list. The position token names the place in
// messages: at first the keyword (or first token), then the token stepped to, or the last
// token when the text ended.
struct Walk {
    Tstatement_rec* current;
    Tstatement_rec* position;

    void step() {
        Tstatement_rec* from = current;
        current = from->next;
        position = current ? current : from;
    }
    bool atStatementEnd() const { return !current || isKeyword(current) || isSemicolon(current); }
};

// What differs between declare and a parameter list.
struct EntryRules {
    bool parameters;  // else declare
    const char* syntaxError;
    const char* placeError;
};

constexpr EntryRules kDeclareRules{false, "变量类型语法错误,", "变量申请错误,"};
constexpr EntryRules kParameterRules{true, "参数类型语法错误,", "参数申请错误,"};
constexpr const char* kDefaultError = "等号后必需有赋值，且必需是常量,";

bool endsEntry(const EntryRules& rules, const Tstatement_rec* t) {
    if (!t || isSemicolon(t) || isEqualSign(t) || isKeyword(t)) return true;
    return rules.parameters ? isComma(t) : isSeparator(t);
}

bool skipped(const EntryRules& rules, const Tstatement_rec* t) {
    if (isKind(t, TokenKind::Word)) return true;
    return rules.parameters && isSeparator(t) && t->text == "as";
}

// "=" literal: the literal's text and type become the default.
void readDefault(Tuser_fun* program, Walk& walk, Tvar_rec* v) {
    Tstatement_rec* literal = walk.current->next;
    if (!isKind(literal, TokenKind::Literal))
        entryError(program, kDefaultError + lineText(walk.position));
    v->default_text = literal->text;
    v->default_type = literal->type_code;
    walk.step();
    walk.step();  // past the literal; at the end of the text the literal stays the position
}

// cursor for select ...: the select gets a node of its own, linked to no list.
void readCursorQuery(Tuser_fun* program, Walk& walk, Tvar_rec* v, fb::Connection* connection) {
    while (walk.current && !isKeyword(walk.current)) walk.step();
    if (!isKeyword(walk.current, "for") || !isKeyword(walk.current->next, "select"))
        entryError(program, "游标申请错误," + TokenPosText(walk.position));
    walk.step();
    Tnode_rec* select = NewNode(program, NodeKind::Select);
    v->cursor_node = select;
    Tstatement_rec* from = walk.current;
    walk.current = ParseSelect(program, select, from, false, connection);
    walk.position = walk.current ? walk.current : lastTokenFrom(from);
}

// One entry: name, type, and what may follow the type.
void finishEntry(Tuser_fun* program, const EntryRules& rules, Walk& walk, VariableChain& chain,
                 const Tstatement_rec* name, const Tstatement_rec* type,
                 fb::Connection* connection) {
    if (!name || !type) entryError(program, rules.syntaxError + lineText(walk.position));
    Tvar_rec* v = chain.append(name);
    Tdata_rec declared;
    ParseTypeName(type, false, declared);
    giveType(v, declared);
    if (isEqualSign(walk.current)) readDefault(program, walk, v);
    if (rules.parameters) {
        if (isWord(walk.current, "out") || isWord(walk.current, "output")) {
            // The registry entry has no output flag of its own: the parameter's flag is what
            // the run's end consults.
            v->out_flag = 1;
            walk.step();
        }
    } else if (v->type_code == TypeCode::Cursor) {
        readCursorQuery(program, walk, v, connection);
    }
}

// The walk shared by declare and parameter lists; returns the token where it stopped.
Walk walkEntries(Tuser_fun* program, Tnode_rec* node, const EntryRules& rules, Walk walk,
                 fb::Connection* connection) {
    VariableChain chain(program, node);
    const Tstatement_rec* name = nullptr;
    const Tstatement_rec* type = nullptr;
    bool done = false;
    for (;;) {
        Tstatement_rec* t = walk.current;
        if ((!t || isKeyword(t)) && !name && !type) break;
        if (t && skipped(rules, t)) {
            walk.step();
            continue;
        }
        if (endsEntry(rules, t) || (name && type)) {
            finishEntry(program, rules, walk, chain, name, type, connection);
            done = true;
            name = type = nullptr;
            if (walk.atStatementEnd()) break;
            // Entries are separated by ","; anything else begins the next statement.
            const bool separator =
                rules.parameters ? isComma(walk.current) : isSeparator(walk.current);
            if (!separator) break;
            walk.step();
            continue;
        }
        if (!name) {
            if (!isName(t)) entryError(program, rules.placeError + TokenPosText(walk.position));
            name = t;
        } else {
            type = t;
        }
        walk.step();
    }
    if (!done) entryError(program, rules.placeError + TokenPosText(walk.position));
    return walk;
}

// name [, name ...] — returns the ":" or "=" that follows the last name.
Tstatement_rec* readVarNames(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first) {
    constexpr const char* kPlace = "变量申请错误,";
    VariableChain chain(program, node);
    Tstatement_rec* t = first;
    Tstatement_rec* last = first;
    while (t && !isSemicolon(t)) {
        last = t;
        // A name written directly before ":" was lexed as a label.
        if (isKind(t, TokenKind::Label)) t->token_kind = TokenKind::Identifier;
        if (isKind(t, OperatorCode::Colon) || isEqualSign(t)) return t;
        if (!isName(t)) entryError(program, kPlace + TokenPosText(t));
        chain.append(t);
        Tstatement_rec* after = t->next;
        if (after && !isComma(after) && !isEqualSign(after) && !isKind(after, OperatorCode::Colon))
            entryError(program, kPlace + TokenPosText(after));
        if (isComma(after)) last = after;
        t = isComma(after) ? after->next : after;
    }
    // A ";" or the end of the text came before any type.
    entryError(program, kPlace + TokenPosText(t ? t : last));
}

}  // namespace

Tstatement_rec* ParseDeclarations(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                                  fb::Connection* connection) {
    if (!keyword) return nullptr;
    if (keyword->text == "var") return ParseVar(program, node, keyword);
    return ParseDeclare(program, node, keyword, connection);
}

// var := "var" name { "," name } ( ":" typeword | "=" literal )
Tstatement_rec* ParseVar(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword) {
    if (!keyword || !keyword->next) return keyword;
    node->kind = NodeKind::Declaration;
    node->first_token = keyword->next;
    Tstatement_rec* sign = readVarNames(program, node, keyword->next);
    Tstatement_rec* word = sign->next;
    if (!word) entryError(program, "变量类型语法错误," + lineText(sign));
    const bool constant = isEqualSign(sign);
    Tdata_rec shared;
    ParseTypeName(word, constant, shared);
    shared.token_kind = TokenKind::Identifier;
    for (Tvar_rec* v = node->variables; v; v = v->next) {
        if (constant)
            static_cast<Tdata_rec&>(*v) = shared;
        else
            giveType(v, shared);
    }
    // A text that ends with the type leaves no token after it: the type closes the range.
    Tstatement_rec* end = word->next;
    node->last_token = end ? end : word;
    return end;
}

// declare := "declare" entry { "," entry } [";"]
// entry := name typeword [ "=" literal ] | name "cursor" "for" select
Tstatement_rec* ParseDeclare(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                             fb::Connection* connection) {
    if (!keyword || !keyword->next) return keyword;
    node->kind = NodeKind::Declaration;
    node->first_token = keyword->next;
    const Walk walk =
        walkEntries(program, node, kDeclareRules, Walk{keyword->next, keyword}, connection);
    // The statement ends in a ";" of its own.
    Tstatement_rec* end = walk.current;
    if (!end)
        end = InsertTokenAfter(program, lastTokenFrom(keyword), ";", true);
    else if (!isSemicolon(end))
        end = InsertTokenBefore(program, end, ";", true);
    node->last_token = end;
    return end;
}

// header := ("create" | "alter") ("procedure" | "function") name [ "(" params ")" ]
//           ( "as" | "returns" typeword [ "as" ] )
Tstatement_rec* ParseHeader(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* createOrAlter,
                            fb::Connection* connection) {
    if (!createOrAlter) return nullptr;
    program->create_flag = createOrAlter->text == "alter" ? 0 : 1;
    Tstatement_rec* kindWord = createOrAlter->next;
    const bool function = kindWord && kindWord->text == "function";
    ParseKind = function ? ProgramKind::Function : ProgramKind::Procedure;
    Tstatement_rec* name = kindWord ? kindWord->next : nullptr;
    node->kind = NodeKind::Header;
    if (!name) {
        Tstatement_rec* last = kindWord ? kindWord : createOrAlter;
        node->first_token = node->last_token = last;
        RaiseRuntimeError(program->registry_entry, node,
                          function ? last->text + "定义错误!" : "过程定义错误!");
    }
    if (program->header_name.empty()) program->header_name = SplitQualifiedName(name->text).object;
    // A group of one token holds no parameter: the name then stands for the header too.
    if (name->child && name->child->next)
        ParseParams(program, node, name->child, connection);
    else
        node->first_token = node->last_token = name;
    Tstatement_rec* after = name->next;
    if (!after) return nullptr;
    if (!function) {
        if (!isWord(after, "as")) RaiseRuntimeError(program->registry_entry, node, "过程定义错误!");
        node->kind = NodeKind::Header;
        node->last_token = after;
        return after->next;
    }
    Tstatement_rec* type = after->next;
    if (!isWord(after, "returns") || !type)
        RaiseRuntimeError(program->registry_entry, node, (type ? type : after)->text + "定义错误!");
    node->kind = NodeKind::Header;
    Tdata_rec result;
    ParseTypeName(type, false, result);
    node->last_token = type;
    Tstatement_rec* body = type->next;
    return isWord(body, "as") ? body->next : body;
}

// params := param { "," param }
// param := name [ "as" ] typeword [ "=" literal ] [ "out" | "output" ]
Tstatement_rec* ParseParams(Tuser_fun* program, Tnode_rec* header, Tstatement_rec* first,
                            fb::Connection* connection) {
    if (!first || !first->next) return first;
    header->kind = NodeKind::Header;
    header->first_token = first;
    const Walk walk = walkEntries(program, header, kParameterRules, Walk{first, first}, connection);
    header->last_token = walk.current;
    return walk.current;
}
