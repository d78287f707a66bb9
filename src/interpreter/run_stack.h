// The stack a program's compile and run take. Calls of stored programs nest up to
// kMaxCallNesting deep, each from inside as many blocks as the parser accepts, which is far
// more than a thread's own stack holds; the run gets a stack of its own on the same thread (a
// traced call's window runs its event loop there, on the GUI thread), and the walk checks the
// room left before every level, so no nesting reaches the end of it.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/rtl/sanitizer.h"

// Whether runs switch to the run stack. The address sanitizer cannot follow a switch of
// stacks: instrumented builds run on the thread's own stack, guarded by the same floor as a
// run for which no run stack could be reserved.
inline constexpr bool kSwitchesToRunStack = !rtl::kAddressSanitizer;

// What the run stack reserves: kMaxCallNesting calls, each from inside the deepest nesting the
// parser accepts (about 450 MB for ifs or loops, 1.6 GB for sums nested around the call), with
// room to spare. Pages are committed only when a run reaches them, and given back when the
// outermost run ends.
inline constexpr std::size_t kRunStackBytes = std::size_t{2} << 30;
// Under a limit of the address space or of the data the reservation counts against what the
// limit leaves, beside the run's own memory: there the run stack is what a thread's own stack
// holds, room for kMaxCallNesting plain calls (about 2 KB each) and its reserve, and deeper
// nestings stop with the call nesting error. Where even this is more than half of what the
// limit leaves, the run stays on the thread's own stack, its floor taken from that stack's
// real bounds.
inline constexpr std::size_t kLimitedRunStackBytes = std::size_t{8} << 20;
// Kept free below the last check: a trace-into window's event loop, a built-in, the database
// client, a compile of the called program; as much as a thread's stack holds in all. A smaller
// stack keeps a quarter of itself, but never less than the embedded engine takes of its
// caller's stack to prepare and open a statement (about 64 KB).
inline constexpr std::size_t kStackReserveBytes = std::size_t{8} << 20;
inline constexpr std::size_t kEngineCallBytes = std::size_t{128} << 10;

// The lowest address the checked levels may reach on the stack the thread runs on; none
// outside a run.
extern constinit thread_local const char* StackFloor;

// Raises the call nesting error (kCallNestingTooDeep) at the level that found the stack full.
[[noreturn]] void StackExhausted();

// Called on entry to every level that can nest (statement lists, expressions, calls, parse).
inline void CheckStackRoom() {
    if (static_cast<const char*>(__builtin_frame_address(0)) < StackFloor) StackExhausted();
}

// Runs the work on the run stack: a thread that is not on it switches to it for the work and
// back; a thread already on it (a call, a traced call's window) runs the work in place. An
// exception of the work is raised again on the caller's own stack. When the outermost run ends,
// the memory its levels freed goes back to the system.
void OnRunStack(const std::function<void()>& work);
