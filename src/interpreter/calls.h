// Calls between programs: the call dispatcher, trace into, exec statements and dynamic texts.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "interpreter/error.h"
#include "interpreter/records.h"

namespace fb {
class Connection;
}
struct Tfun_rec;

// Calls of stored programs nested deeper than this fail with kCallNestingTooDeep instead of
// exhausting the stack (each level takes a few kilobytes of it).
inline constexpr int kMaxCallNesting = 1500;
inline constexpr const char* kCallNestingTooDeep = "函数调用嵌套层次过深!";

// Raised at the call that nests too deep. The innermost caller gives it its place once; the
// callers above pass it on unchanged, so the message does not repeat every level.
class CallNestingError : public InterpreterError {
public:
    CallNestingError(const std::string& text, bool placed, ErrorPlace place = {})
        : InterpreterError(text, std::move(place)), m_placed(placed) {}
    bool placed() const { return m_placed; }

private:
    bool m_placed;
};

// The failure of a call raised again with the calling statement's place in its text; the error
// keeps the callee's place as data (InnermostPlace). A nesting error that already has its place
// passes unchanged.
[[noreturn]] void RaiseCallFailure(Tuser_fun* callerProgram, const Tnode_rec* node,
                                   const std::exception& failure);

// Built-in function, built-in procedure, traced or plain call of a stored program. Frees the
// argument chain in every case. The callee's entry, or null for a built-in.
Tfun_rec* CallRoutine(Tuser_fun* callerProgram, const std::string& name, Tvar_rec* arguments,
                      bool byName, Tfun_rec* callerEntry, fb::Connection* connection,
                      Tdata_rec* result);

// Opens an editor session for a program (no caller), or enters a traced callee (caller).
Tfun_rec* OpenDebugSession(std::string name, fb::Connection* connection, Tvar_rec* arguments,
                           const std::string& text, Tfun_rec* caller);

// Resolves the call object of an exec node into a program call or a database procedure.
void PrepareStoredProc(Tuser_fun* program, Tnode_rec* execNode);

// Compiles and runs a text as a temporary program; always 0.
int RunScriptText(const std::string& text, fb::Connection* connection, Tvar_rec* arguments,
                  bool withArguments);

// Frees an argument chain made for a call.
void FreeArgumentChain(Tuser_fun* program, Tvar_rec* arguments);
