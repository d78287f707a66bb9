// The interpreter's side of the line debugger: pausing before statements, breakpoints, the
// preparation and end of a run, and the activations of a program that calls itself.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/records.h"
#include "interpreter/snapshot_rec.h"

class DebugWindow;
struct Tfun_rec;

namespace DebugMode {
inline constexpr std::uint8_t Step = 0;
inline constexpr std::uint8_t Trace = 1;     // as step; calls of stored programs open their window
inline constexpr std::uint8_t Continue = 2;  // to the next breakpoint
}  // namespace DebugMode

// The window that receives print output, and messages of programs without their own window.
// Set by PrepareRun when a window is given; cleared only when that window is destroyed.
extern DebugWindow* OutputControl;
// A traced callee's window was closed while its program was paused.
extern bool CalleeDebugClosed;

void SetDebugging(Tuser_fun* program, bool on);
void SetCurrentNode(Tuser_fun* program, Tnode_rec* node);
void SetDebugMode(Tuser_fun* program, std::uint8_t mode);
void SetPauseFlag(Tuser_fun* program, bool on);
void SetLastPausedNode(Tuser_fun* program, Tnode_rec* node);
// Clears the paused flag and moves the caret of the program's window to the line.
void SetShowLine(Tuser_fun* program, std::int32_t line);
// Asks the walk in progress to stop before its next statement of a debugged activation.
void SetStopRequest(Tuser_fun* program, bool on);

// A positive line adds a breakpoint, a negative one removes it.
void SetBreakpoint(Tuser_fun* program, std::int32_t signedLine);
bool IsBreakpointLine(const Tuser_fun* program, std::int32_t line);

// True when the walk must stop before the node: by the debug mode's rule, or at once when a
// stop was requested.
bool CheckPause(Tuser_fun* program, Tnode_rec* node);

void PrepareRun(Tuser_fun* program, Tfun_rec* caller, DebugWindow* window);
void ResetVariables(Tuser_fun* program, Tvar_rec* chain);
void FinishRun(Tuser_fun* program);

// Entering a program that is already active saves the running activation; leaving restores
// it. A saved cursor keeps its dataset, the new activation gets a closed one of the same query.
void PushActivation(Tuser_fun* program);
void PopActivation(Tuser_fun* program);
void ClearSnapshots(Tfun_rec* entry);

void SetSourceText(Tuser_fun* program, const std::string& text);
const std::string& GetSourceText(const Tuser_fun* program);
