// Editing the token tree: the lexer builds it with these, the parser inserts and removes tokens.
#pragma once

#include <string>

#include "interpreter/records.h"

// Tokens live in two chains that start out identical: the source order (prior/next) and the
// expression chain (expr_prior/expr_next). Every operation here keeps both.

// A new token, cleared in full with the null flag 0, linked behind the previous one. Without a
// previous token only a group's first token may be made (groupHead), which the caller hangs.
Tstatement_rec* NewToken(Tuser_fun* program, Tstatement_rec* previous, bool groupHead);

// Kind 30 for ";", 22 for ":=", 31 for a keyword, else 23. The new token takes the place of the
// token before the anchor, or the anchor's; it takes over the anchor's place as a group's first.
Tstatement_rec* InsertTokenBefore(Tuser_fun* program, Tstatement_rec* anchor,
                                  const std::string& text, bool synthetic);
// Kind 30 for ";", else 31; the anchor's place.
Tstatement_rec* InsertTokenAfter(Tuser_fun* program, Tstatement_rec* anchor,
                                 const std::string& text, bool synthetic);

// Takes the token out and frees it; returns the token that followed it. A group's first token
// cannot be taken out this way. Null for a token that is absent or not registered.
Tstatement_rec* UnlinkToken(Tuser_fun* program, Tstatement_rec* token);

// Frees the token and its child group. A group's first token hands its owner's child link and
// its parent link to its successor. A token not registered in the program is left alone.
void FreeToken(Tuser_fun* program, Tstatement_rec* token);
// Frees the token and every token after it in its group, cutting them off the group first.
void FreeTokenList(Tuser_fun* program, Tstatement_rec* token);

// The first token at or after start, along the expression chain, whose kind is the level's
// (levels 0 and 1 find kinds 0 and 1, levels 2 and 3 kinds 2 and 3); level becomes that kind.
Tstatement_rec* FindOperatorToken(Tstatement_rec* start, int& level);
