// The error format of compiled programs, and the position texts it is made of.
#pragma once

#include <string>

struct Tfun_rec;
struct Tnode_rec;
struct Tstatement_rec;

// The registry entry whose statements are running.
extern Tfun_rec* CurrentFunRec;

// "第" line "行" column "栏" of the token; empty without a token.
std::string TokenPosText(const Tstatement_rec* token);
// "第" line "行" of the node; empty without a node.
std::string NodePosText(const Tnode_rec* node);

// The message: the entry's name (the given entry, else CurrentFunRec), a blank, the place of
// the node, CR LF and the text; for a temporary text CR LF, "代码:" and the source follow.
// Without an entry: the place, CR LF and the text.
std::string RuntimeErrorText(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text);
[[noreturn]] void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node,
                                    const std::string& text);
