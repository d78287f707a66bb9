// The interpreter's side of the line debugger: pausing before statements, breakpoints, the
// preparation and end of a run, and the activations of a program that calls itself.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/records.h"

class DebugWindow;
struct Tfun_rec;

namespace DebugMode {
inline constexpr std::uint8_t Step = 0;
inline constexpr std::uint8_t Trace = 1;     // as step; calls of stored programs open their window
inline constexpr std::uint8_t Continue = 2;  // to the next breakpoint
}  // namespace DebugMode

// The window that receives print output, and messages of programs without their own window.
extern DebugWindow* OutputControl;
// A traced callee's window was closed while its program was paused.
extern bool CalleeDebugClosed;

// One saved activation of a program entered again while active.
struct Tsnapshot_rec {
    Tsnapshot_rec();  // counted under "mng:"
    ~Tsnapshot_rec();
    Tsnapshot_rec(const Tsnapshot_rec&) = delete;
    Tsnapshot_rec& operator=(const Tsnapshot_rec&) = delete;

    Tfun_rec* caller = nullptr;
    // Copies registered in the program: ClearSnapshots must run before its records are swept.
    Tvar_rec* saved_parameters = nullptr;
    Tvar_rec* saved_variables = nullptr;
    DebugWindow* window = nullptr;
    std::uint8_t debugging = 0;
    // A traced call of the program itself runs its own debug mode; the caller keeps its own.
    std::uint8_t debug_mode = 0;
    Tnode_rec* current_node = nullptr;
    Tnode_rec* last_paused_node = nullptr;
    std::int32_t depth = 0;
    // The loop and return state of the saved activation, so an inner return or break never
    // ends its caller's walk.
    std::uint8_t continue_flag = 0;
    std::uint8_t break_flag = 0;
    std::uint8_t return_flag = 0;
};

void SetDebugging(Tuser_fun* program, bool on);
void SetCurrentNode(Tuser_fun* program, Tnode_rec* node);
void SetDebugMode(Tuser_fun* program, std::uint8_t mode);
void SetPauseFlag(Tuser_fun* program, bool on);
void SetLastPausedNode(Tuser_fun* program, Tnode_rec* node);
// Clears the paused flag and moves the caret of the program's window to the line.
void SetShowLine(Tuser_fun* program, std::int32_t line);

// A positive line adds a breakpoint, a negative one removes it.
void SetBreakpoint(Tuser_fun* program, std::int32_t signedLine);
bool IsBreakpointLine(const Tuser_fun* program, std::int32_t line);

// True when the walk must stop before the node.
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
