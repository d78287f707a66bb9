// One program's debugging, driven command by command.
#include "interpreter/debug_session.h"

#include <cassert>
#include <exception>
#include <utility>

#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "interpreter/run_state.h"

namespace {

// Marks the session's walk for as long as it is on the stack, and drops a stop request the
// walk did not reach, so the next run of the program does not stop at its first statement.
class SessionWalk {
public:
    SessionWalk(bool& walking, Tuser_fun* program) : m_walking(walking), m_program(program) {
        m_walking = true;
    }
    ~SessionWalk() {
        m_walking = false;
        SetStopRequest(m_program, false);
    }
    SessionWalk(const SessionWalk&) = delete;
    SessionWalk& operator=(const SessionWalk&) = delete;

private:
    bool& m_walking;
    Tuser_fun* m_program;
};

std::int32_t walksOf(const Tfun_rec* entry) {
    return entry && entry->program ? entry->program->walks_in_progress : 0;
}

}  // namespace

DebugSession::DebugSession(Tfun_rec* entry, DebugWindow* window, bool tracedCall)
    : m_entry(entry),
      m_window(window),
      m_tracedCall(tracedCall),
      m_callerWalks(tracedCall ? walksOf(entry) : 0) {
    // A callee left paused in an earlier window says nothing about the walks this one drives.
    if (entry) CalleeDebugClosed = false;
}

Tuser_fun* DebugSession::program() const { return m_entry ? m_entry->program.get() : nullptr; }

void DebugSession::Begin() {
    if (!m_entry) throw InterpreterError("传入的参数为空!");
    Tuser_fun* program = this->program();
    if (!program || m_debugging) return;
    m_errorText.clear();
    if (!m_tracedCall) enterTopLevelRun();
    SetDebugMode(program, DebugMode::Step);
    SetDebugging(program, true);
    showCurrentLine();
    m_debugging = true;
}

void DebugSession::enterTopLevelRun() {
    Tuser_fun* program = this->program();
    CompileProgram(program);
    PushActivation(program);
    try {
        PrepareRun(program, nullptr, m_window);
    } catch (...) {
        PopActivation(program);
        throw;
    }
    m_activation = true;
}

void DebugSession::Resume(std::uint8_t mode) {
    if (!m_entry) throw InterpreterError("传入的参数为空!");
    Tuser_fun* program = this->program();
    // A second walk would start under the running one, from a statement it has passed.
    if (!program || !m_debugging || walkInProgress()) return;
    // Without a current statement a walk would start the program over.
    if (!program->current_node) {
        End();
        return;
    }
    SetDebugMode(program, mode);
    SetDebugging(program, true);
    m_errorText.clear();
    walk(program);
    // An end that arrived during the walk (also the one of a traced callee left paused) is
    // done now that nothing runs.
    if (std::exchange(m_endRequested, false)) {
        End();
        return;
    }
    if (CalleeDebugClosed || !m_debugging) return;
    if (!m_errorText.empty() || !program->current_node) {
        End();
        return;
    }
    showCurrentLine();
}

void DebugSession::walk(Tuser_fun* program) {
    SessionWalk walking(m_walking, program);
    RunStateScope state;
    // A traced call writes where its caller's walk writes; a top-level session into its own
    // window and on its own database, whatever ran between two resumes.
    if (!m_tracedCall) {
        OutputControl = m_window;
        if (fb::Connection* connection = GetConnection(program)) CurrentConnection = connection;
    }
    if (m_tracedCall) m_entry->traced_failure = nullptr;
    try {
        RunFrom(program, program->current_node, m_tracedCall ? m_entry->traced_result : nullptr);
    } catch (const UserError& e) {
        m_errorText = e.what();
        program->error_text = m_errorText;
        if (m_tracedCall) m_entry->traced_failure = std::current_exception();
    }
}

// This session's own walk, or a run that entered the program again while it is paused here.
// The walks of callers waiting for a traced call's window do not count.
bool DebugSession::walkInProgress() const { return m_walking || walksOf(m_entry) > m_callerWalks; }

void DebugSession::showCurrentLine() {
    Tuser_fun* program = this->program();
    if (!program->current_node) return;
    m_executionLine = program->current_node->line;
    SetShowLine(program, m_executionLine);
}

void DebugSession::End() {
    if (!m_entry) throw InterpreterError("传入的参数为空!");
    if (m_walking) {
        m_endRequested = true;
        SetStopRequest(program(), true);
        return;
    }
    if (walkInProgress()) return;
    m_debugging = false;
    if (m_tracedCall) {
        // Closing the window releases the caller waiting in its call.
        if (m_window && !m_closed && CurrentTraceHost) CurrentTraceHost->CloseWindow(m_window);
        return;
    }
    if (Tuser_fun* program = this->program()) SetCurrentNode(program, nullptr);
    m_executionLine = -1;
    endActivation();
}

// Debugging that ends leaves the activation it entered, so the program's depth is back where
// it was and a later call of it does not take this run's state for a caller's.
void DebugSession::endActivation() {
    if (!m_activation) return;
    m_activation = false;
    Tuser_fun* program = this->program();
    try {
        FinishRun(program);
    } catch (const UserError& e) {
        if (m_errorText.empty()) m_errorText = e.what();
    }
}

void DebugSession::WindowClosed() {
    assert(!m_walking && "a window outlives the walks that write to it");
    if (m_closed) return;
    m_closed = true;
    m_debugging = false;
    if (!m_tracedCall || !m_entry) return;
    Tuser_fun* program = this->program();
    CalleeDebugClosed = program && program->current_node;
    Tfun_rec* caller = m_entry->caller;
    if (m_entry->window == m_window) m_entry->window = nullptr;
    // The call pops the traced activation once the modal window returns; a caller that is
    // this same program gets its window back from that restore.
    if (caller && caller != m_entry && caller->window && CurrentTraceHost)
        CurrentTraceHost->ShowNormal(caller->window);
}
