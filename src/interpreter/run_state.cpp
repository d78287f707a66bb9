// The saved run state of the runs on the stack.
#include "interpreter/run_state.h"

#include "interpreter/debugger.h"
#include "interpreter/registry.h"
#include "interpreter/runtime_error.h"

namespace {

// The newest live scope; the scopes form a chain through m_outer, newest first.
RunStateScope* Innermost = nullptr;

}  // namespace

// The constructor captures the three globals and pushes itself onto the chain.
RunStateScope::RunStateScope() noexcept
    : m_output(OutputControl),
      m_entry(CurrentFunRec),
      m_connection(CurrentConnection),
      m_outer(Innermost) {
    Innermost = this;
}

// Restores what was captured and pops itself; this is correct only because scopes end in the
// reverse order of their creation.
RunStateScope::~RunStateScope() {
    OutputControl = m_output;
    CurrentFunRec = m_entry;
    CurrentConnection = m_connection;
    Innermost = m_outer;
}

void RunStateScope::forgetWindow(const DebugWindow* window) noexcept {
    // Setting the saved pointer to null makes the destructor restore null instead of a freed
    // window; forgetEntry does the same for entries.
    for (RunStateScope* scope = Innermost; scope; scope = scope->m_outer)
        if (scope->m_output == window) scope->m_output = nullptr;
}

void RunStateScope::forgetEntry(const Tfun_rec* entry) noexcept {
    for (RunStateScope* scope = Innermost; scope; scope = scope->m_outer)
        if (scope->m_entry == entry) scope->m_entry = nullptr;
}

bool RunInProgress() noexcept { return Innermost != nullptr; }
