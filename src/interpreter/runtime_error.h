// The error format of compiled programs, and the position texts it is made of.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct ErrorPlace;
struct Tfun_rec;
struct Tuser_fun;
struct Tnode_rec;
struct Tstatement_rec;

// The registry entry whose statements are running.
extern Tfun_rec* CurrentFunRec;

// "第" line "行" column "栏" of the token; empty without a token.
std::string TokenPosText(const Tstatement_rec* token);
// "第" line "行" of the node; empty without a node.
std::string NodePosText(const Tnode_rec* node);

// The places the texts above name, in the entry's program (CurrentFunRec's when null). A bound
// node, or one without tokens, names its line alone; another its first token's place.
ErrorPlace PlaceIn(const Tfun_rec* entry, std::int32_t line, std::int32_t column);
ErrorPlace TokenPlace(const Tfun_rec* entry, const Tstatement_rec* token);
ErrorPlace NodePlace(const Tfun_rec* entry, const Tnode_rec* node);

// The message: the entry's name (the given entry, else CurrentFunRec), a blank, the place of
// the node, CR LF and the text; for a temporary text CR LF, "代码:" and the source follow.
// Without an entry: the place, CR LF and the text.
std::string RuntimeErrorText(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text);
// Raises that message as an InterpreterError whose place is the node's.
[[noreturn]] void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node,
                                    const std::string& text);
// The same message with the place its text names, when that is not the node's.
[[noreturn]] void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node,
                                    const std::string& text, const ErrorPlace& place);
// A caught error raised again with the message around its text: the inner error's place is
// kept when it has one (InnermostPlace), else the node's.
[[noreturn]] void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node,
                                    const std::string& text, const std::exception& inner);

// RaiseRuntimeError for the program's own registry entry.
[[noreturn]] void RaiseProgramError(const Tuser_fun* program, const Tnode_rec* node,
                                    const std::string& text);
[[noreturn]] void RaiseProgramError(const Tuser_fun* program, const Tnode_rec* node,
                                    const std::string& text, const std::exception& inner);
