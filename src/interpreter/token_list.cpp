// Creating, inserting, taking out and freeing tokens.
#include "interpreter/token_list.h"

#include "interpreter/error.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"

namespace {

const char* const kMissingAnchor = "传入的参数不能为空,借误代号:000022";

// Splices the token in right after previous in each chain separately, using previous's own
// neighbour there, so the two chains may differ afterwards. Parent links are left as they are.
void linkAfter(Tstatement_rec* previous, Tstatement_rec* token) {
    token->prior = previous;
    token->next = previous->next;
    if (previous->next) previous->next->prior = token;
    previous->next = token;
    token->expr_prior = previous;
    token->expr_next = previous->expr_next;
    if (previous->expr_next) previous->expr_next->expr_prior = token;
    previous->expr_next = token;
}

// The mirror of linkAfter, splicing before the anchor in both chains. A group's child link is
// handled by the caller (InsertTokenBefore).
void linkBefore(Tstatement_rec* anchor, Tstatement_rec* token) {
    token->next = anchor;
    token->prior = anchor->prior;
    if (anchor->prior) anchor->prior->next = token;
    anchor->prior = token;
    token->expr_next = anchor;
    token->expr_prior = anchor->expr_prior;
    if (anchor->expr_prior) anchor->expr_prior->expr_next = token;
    anchor->expr_prior = token;
}

// Takes the token out of both chains and out of its owner's child link. A neighbour's link is
// only rewritten while it still points here: the parser may have rewired the expression chain.
void detach(Tstatement_rec* token) {
    // When the token is its group's first, the owner's child link and the parent link pass to the
    // next token, which becomes the new first.
    if (Tstatement_rec* owner = token->parent) {
        if (owner->child == token) owner->child = token->next;
        if (token->next) token->next->parent = owner;
        token->parent = nullptr;
    }
    if (token->prior && token->prior->next == token) token->prior->next = token->next;
    if (token->next && token->next->prior == token) token->next->prior = token->prior;
    if (token->expr_prior && token->expr_prior->expr_next == token)
        token->expr_prior->expr_next = token->expr_next;
    if (token->expr_next && token->expr_next->expr_prior == token)
        token->expr_next->expr_prior = token->expr_prior;
    token->prior = token->next = nullptr;
    token->expr_prior = token->expr_next = nullptr;
}

void releaseChain(Tuser_fun* program, Tstatement_rec* token);

// Unregisters one token that is already cut off, and its child group.
void releaseWithGroup(Tuser_fun* program, Tstatement_rec* token) {
    // The child group is released after its owner, through releaseChain, so every nested group
    // goes the same way.
    program->token_records.release(token);
    Tstatement_rec* child = token->child;
    token->child = nullptr;
    // The child group loses its parent link so it no longer points at the released owner.
    if (child && child->parent == token) child->parent = nullptr;
    releaseChain(program, child);
}

// Stops at the first token that is no longer registered: its links cannot be trusted.
void releaseChain(Tuser_fun* program, Tstatement_rec* token) {
    while (token && program->token_records.contains(token)) {
        // The successor is read first because releasing the token leaves its links unusable.
        Tstatement_rec* next = token->next;
        releaseWithGroup(program, token);
        token = next;
    }
}

}  // namespace

Tstatement_rec* NewToken(Tuser_fun* program, Tstatement_rec* previous, bool groupHead) {
    // A token with no previous token is only allowed as a group's first. The caller must then hang
    // it under an owner.
    if (!previous && !groupHead) throw InterpreterError(kMissingAnchor);
    Tstatement_rec* token = program->token_records.create();
    // The null flag is set to 0 explicitly.
    token->null_flag = 0;
    if (previous) linkAfter(previous, token);
    return token;
}

Tstatement_rec* InsertTokenBefore(Tuser_fun* program, Tstatement_rec* anchor,
                                  const std::string& text, bool synthetic) {
    if (!anchor) throw InterpreterError(kMissingAnchor);
    // The token is created unlinked and only placed after its kind and position are set.
    Tstatement_rec* token = NewToken(program, nullptr, true);
    token->text = text;
    token->synthetic = synthetic ? 1 : 0;
    // For example, ":=" gets the assignment operator code, and a word that isKeyword accepts
    // becomes a keyword. Any other text becomes an identifier.
    if (text == ";")
        token->token_kind = TokenKind::Semicolon;
    else if (text == ":=")
        token->token_kind = OperatorCode::Assign;
    else if (isKeyword(text))
        token->token_kind = TokenKind::Keyword;
    else
        token->token_kind = TokenKind::Identifier;
    token->type_code = TypeCode::Char;
    // For an anchor that opens its chain, the anchor's own line and column are used.
    const Tstatement_rec* place = anchor->prior ? anchor->prior : anchor;
    token->line = place->line;
    token->column = place->column;
    linkBefore(anchor, token);
    // When the anchor has an owner, the new token takes over the owner's link and the anchor gives
    // up its parent link. The new token becomes the group's first.
    if (Tstatement_rec* owner = anchor->parent) {
        token->parent = owner;
        if (owner->child == anchor) owner->child = token;
        anchor->parent = nullptr;
    }
    return token;
}

Tstatement_rec* InsertTokenAfter(Tuser_fun* program, Tstatement_rec* anchor,
                                 const std::string& text, bool synthetic) {
    if (!anchor) throw InterpreterError(kMissingAnchor);
    // Linking goes through NewToken with the anchor as the previous token, so no parent link
    // changes.
    Tstatement_rec* token = NewToken(program, anchor, false);
    token->text = text;
    token->synthetic = synthetic ? 1 : 0;
    // Any text other than ";", including ":=", is marked as a keyword here.
    token->token_kind = text == ";" ? TokenKind::Semicolon : TokenKind::Keyword;
    token->type_code = TypeCode::Char;
    token->line = anchor->line;
    token->column = anchor->column;
    return token;
}

Tstatement_rec* UnlinkToken(Tuser_fun* program, Tstatement_rec* token) {
    if (!token || !program->token_records.contains(token)) return nullptr;
    // A token that still has a parent is refused with an error rather than freed.
    if (token->parent) throw InterpreterError("解释错误,错误代号:000023");
    // The successor is read before freeing, because detach clears the token's links.
    Tstatement_rec* next = token->next;
    FreeToken(program, token);
    return next;
}

void FreeToken(Tuser_fun* program, Tstatement_rec* token) {
    // A token that is not registered is ignored, so freeing the same token twice does nothing.
    if (!program->token_records.contains(token)) return;
    detach(token);
    releaseWithGroup(program, token);
}

void FreeTokenList(Tuser_fun* program, Tstatement_rec* token) {
    if (!program->token_records.contains(token)) return;
    if (Tstatement_rec* owner = token->parent) {
        if (owner->child == token) owner->child = nullptr;
        token->parent = nullptr;
    }
    // Only the links into the list from before it are cut. Its successors are freed along the
    // source chain.
    if (token->prior && token->prior->next == token) token->prior->next = nullptr;
    if (token->expr_prior && token->expr_prior->expr_next == token)
        token->expr_prior->expr_next = nullptr;
    token->prior = nullptr;
    token->expr_prior = nullptr;
    releaseChain(program, token);
}

Tstatement_rec* FindOperatorToken(Tstatement_rec* start, int& level) {
    // The search follows the expression chain. For example, with level 1 and kinds 5, 0, 1 along
    // the chain, the second token is returned and level becomes 0.
    for (Tstatement_rec* token = start; token; token = token->expr_next) {
        const int kind = token->token_kind;
        bool match;
        if (level == 0 || level == 1)
            match = kind == 0 || kind == 1;
        else if (level == 2 || level == 3)
            match = kind == 2 || kind == 3;
        else
            match = kind == level;
        if (match) {
            level = kind;
            return token;
        }
    }
    return nullptr;
}
