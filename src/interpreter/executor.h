// Compiling a program and walking its statement tree: statements, expressions, conditions
// and loops, arguments, system variables.
#pragma once

#include <string>

#include "interpreter/records.h"

namespace fb {
class Connection;
}
class DebugWindow;
struct Tfun_rec;

// A compile or run that finds no memory left ends with this text at its place.
inline constexpr const char* kOutOfMemory = "内存不足!";

// Releases the previous tree, then runs the compile chain (CompileSource) with the registry's
// names and the installed SQL layer. A failure is stored as the program's error text and
// raised unchanged. Refused while the program runs.
void CompileProgram(Tuser_fun* program);

// One whole run: activation, preparation, arguments, the walk, and FinishRun in every case.
void RunWithArguments(Tuser_fun* program, DebugWindow* window, Tfun_rec* caller, bool byName,
                      Tdata_rec* result, Tvar_rec* arguments);
// A run started from outside any program (an editor tab, a stored script): its statements and
// built-ins work on the connection, the window (null for none) takes its output, and the
// connection current before is current again when it ends, however it ends.
void RunOnConnection(Tuser_fun* program, fb::Connection* connection, DebugWindow* window);
// Walks from the node (the first top-level node when null). Returns at the end or when the
// debugger pauses; the program's current node then names the statement to resume at.
void RunFrom(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result);
void ExecuteNodes(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result);
void EvaluateValue(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tdata_rec* result);

// True when a branch ran: the condition held, or there was an else.
bool ExecIf(Tuser_fun* program, Tnode_rec* node, const Tdata_rec* selector, Tdata_rec* result);
void ExecCaseOf(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result);
void ExecWhile(Tuser_fun* program, Tnode_rec* node);
void ExecExists(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result);
void CheckCursorDeclared(Tuser_fun* program, Tnode_rec* declare);

void BindArguments(Tuser_fun* program, const std::string& programName, Tvar_rec* arguments,
                   bool byName, Tvar_rec* parameters);
// Case-insensitive.
Tsql_var* FindArgument(Tuser_fun* program, const std::string& name, Tsql_var* arguments);
void CloseAllDatasets(Tuser_fun* program);

void SetProcName(Tuser_fun* program, const std::string& text);
void SetConnection(Tuser_fun* program, fb::Connection* connection);

// True while a run of the program is in progress (also while it is paused in the debugger).
bool IsProgramActive(const Tuser_fun* program);
