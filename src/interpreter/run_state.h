// The globals a run sets for the statements it walks, given back when the run ends.
#pragma once

namespace fb {
class Connection;
}
class DebugWindow;
struct Tfun_rec;

// Saves OutputControl, CurrentFunRec and CurrentConnection for its lifetime and restores them
// however the run ends: a run nested in another (a call, a dynamic text, a debugging walk
// inside a traced call) leaves the enclosing run writing where it wrote before. Scopes nest
// strictly: the whole interpreter runs on one thread, each scope on the stack of the one
// before it.
class RunStateScope {
public:
    RunStateScope() noexcept;
    ~RunStateScope();
    RunStateScope(const RunStateScope&) = delete;
    RunStateScope& operator=(const RunStateScope&) = delete;

    // A window or entry that goes away during a run is not restored afterwards.
    static void forgetWindow(const DebugWindow* window) noexcept;
    static void forgetEntry(const Tfun_rec* entry) noexcept;

private:
    DebugWindow* m_output;
    Tfun_rec* m_entry;
    fb::Connection* m_connection;
    RunStateScope* m_outer;
};

// A program's run or a debugging walk is on the stack: print lets the event loop turn, and no
// other run may start inside it.
bool RunInProgress() noexcept;
