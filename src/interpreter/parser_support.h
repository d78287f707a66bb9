// Small helpers the parser's files share: word tests, failures with places, child lists.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/error.h"
#include "interpreter/records.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"

namespace parse {

// A keyword token with this text: a literal or an identifier never counts.
inline bool isKeywordToken(const Tstatement_rec* token, std::string_view word) {
    return token && token->token_kind == TokenKind::Keyword && token->text == word;
}

inline bool isSemicolon(const Tstatement_rec* token) {
    return token && token->token_kind == TokenKind::Semicolon;
}

inline bool isSqlContext(std::uint8_t context) { return context >= 5 && context <= 7; }

// The usual parse message: a fixed text ending in "第", then the token's line and column,
// which are also the error's place.
[[noreturn]] inline void failAt(Tuser_fun* program, std::string_view text,
                                const Tstatement_rec* token) {
    RaiseRuntimeError(program->registry_entry, nullptr, std::string(text) + TokenPosText(token),
                      TokenPlace(program->registry_entry, token));
}

// Puts a new node at the front of the parent's child list: sub-constructs run before the
// statement whose expression they feed.
inline Tnode_rec* newChildInFront(Tuser_fun* program, Tnode_rec* parent, std::uint8_t kind) {
    Tnode_rec* child = NewNode(program, kind);
    child->parent = parent;
    child->next = parent->first_child;
    parent->first_child = child;
    return child;
}

// A part of a branch or loop record: it hangs on the record, not in the child list.
inline Tnode_rec* newPart(Tuser_fun* program, Tnode_rec* parent, Tstatement_rec* first) {
    Tnode_rec* part = NewNode(program, 2);
    part->parent = parent;
    part->first_token = first;
    if (first) part->line = first->line;
    return part;
}

// Turns the construct's own first token (or a synthetic one) into the token that stands for
// it in the expression, and lets the expression chain skip the construct's tokens.
inline void makePlaceholder(Tstatement_rec* token, Tnode_rec* construct, Tstatement_rec* after) {
    token->token_kind = TokenKind::Literal;
    token->type_code = TypeCode::Var;
    token->sub_select = construct;
    token->expr_next = after;
    if (after) after->expr_prior = token;
}

}  // namespace parse
