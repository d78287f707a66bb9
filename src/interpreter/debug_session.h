// The debugging of one program as its editor window drives it: begin, step, trace, continue,
// end, and the close of a traced callee's window. The workbench's tab holds one; tests drive
// it without a screen. A walk lets the event loop run (print), so commands can arrive while
// one is in progress: they never start or end an activation under it.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/debugger.h"

class DebugWindow;
struct Tfun_rec;
struct Tuser_fun;

class DebugSession {
public:
    // A traced call's window shows a program that its call has already compiled, prepared and
    // bound; any other window debugs its program from the top.
    DebugSession(Tfun_rec* entry, DebugWindow* window, bool tracedCall);
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;

    // Top level: compiles the program's source, enters and prepares a run with this window as
    // the output window. Either way the first statement becomes the current one, shown in
    // step mode. Nothing happens while debugging. Compile errors are raised.
    void Begin();
    // Runs from the current statement in the mode until the next pause or the end. A run error
    // becomes the error text and ends debugging; in a traced call's window the call raises it. Nothing happens while not debugging, nor while
    // a walk of the program is in progress.
    void Resume(std::uint8_t mode);
    void Step() { Resume(DebugMode::Step); }
    void Trace() { Resume(DebugMode::Trace); }
    void Continue() { Resume(DebugMode::Continue); }
    // Top level: forgets the current statement and ends the activation. A traced call: closes
    // its window, which lets the waiting caller go on. During this session's walk it only asks
    // the walk to stop before its next statement; the resume that runs the walk ends debugging
    // when the walk has returned. Ignored while another run is inside the program: its
    // activation lies above the one this session would end.
    void End();
    // The window's close handling: for a traced call, tells the caller whether the callee was
    // left paused, and shows the caller's window again. Never during this session's walk: a
    // window outlives the walks that write to it.
    void WindowClosed();

    bool debugging() const { return m_debugging; }
    bool tracedCall() const { return m_tracedCall; }
    // The line painted as the next to run; -1 for none.
    std::int32_t executionLine() const { return m_executionLine; }
    // The error of the last resume, empty when it ran without one.
    const std::string& errorText() const { return m_errorText; }
    Tuser_fun* program() const;

private:
    void enterTopLevelRun();
    void walk(Tuser_fun* program);
    bool walkInProgress() const;
    void showCurrentLine();
    void endActivation();

    Tfun_rec* m_entry;
    DebugWindow* m_window;
    bool m_tracedCall;
    // The walks of the program already on the stack when the session was made: a traced call
    // of the program itself opens its window while its caller's walk waits for it.
    std::int32_t m_callerWalks;
    bool m_debugging = false;
    bool m_activation = false;  // this session entered a run that it must also leave
    bool m_closed = false;
    bool m_walking = false;       // this session's resume is walking the program
    bool m_endRequested = false;  // an end arrived during the walk; done when it returns
    std::int32_t m_executionLine = -1;
    std::string m_errorText;
};
