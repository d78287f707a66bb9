// The debugging of one program as its editor window drives it: begin, step, trace, continue,
// end, and the close of a traced callee's window. The workbench's tab holds one; tests drive
// it without a screen.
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
    // becomes the error text and ends debugging. Nothing happens while not debugging.
    void Resume(std::uint8_t mode);
    void Step() { Resume(DebugMode::Step); }
    void Trace() { Resume(DebugMode::Trace); }
    void Continue() { Resume(DebugMode::Continue); }
    // Top level: forgets the current statement and ends the activation. A traced call: closes
    // its window, which lets the waiting caller go on.
    void End();
    // The window's close handling: for a traced call, tells the caller whether the callee was
    // left paused, and shows the caller's window again.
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
    void showCurrentLine();
    void endActivation();

    Tfun_rec* m_entry;
    DebugWindow* m_window;
    bool m_tracedCall;
    bool m_debugging = false;
    bool m_activation = false;  // this session entered a run that it must also leave
    bool m_closed = false;
    std::int32_t m_executionLine = -1;
    std::string m_errorText;
};
