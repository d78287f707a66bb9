// The two ways the interpreter reaches the workbench: the output of a run, and the windows of
// the debugger. The workbench implements both; the headless runner and the tests have their
// own.
#pragma once

#include <cstdint>
#include <string>

struct Tfun_rec;
namespace dataset {
class DataSet;
}

// What a run writes: print output, messages, result pages, and a pass of the event loop.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void PrintText(const std::string& text) = 0;
    virtual void PrintInteger(std::int64_t value) = 0;
    virtual void MessageText(const std::string& text) = 0;
    // A result page of a select: its caption ("数据" and the number of the window's page,
    // counted since the window was made; a window that removes its pages at each run numbers
    // them itself) and its rows. The rows are lent for the call only: the statement reuses its
    // dataset at its next run, so a page keeps a copy, never the reference.
    virtual void ResultPage(const std::string& caption, const dataset::DataSet& rows) = 0;
    // Lets pending user input (a stop, another command) arrive between two statements. The run
    // goes on afterwards with what it held, so nothing it uses may be deleted during the pass:
    // no window destroys the running program's tab or closes its connection while its walk is
    // in progress. Debugger commands that arrive are recorded or ignored (DebugSession).
    virtual void ProcessEvents() = 0;
};

// The editor tab of one program: where its output goes while it runs. The interpreter keeps
// plain pointers to it, so its destructor makes the interpreter forget it.
class DebugWindow : public OutputSink {
public:
    ~DebugWindow() override;
};

// Clears every link the interpreter keeps to the window: OutputControl, the window of each
// registry entry and of each saved activation, and its result-page count, so a window later
// made at the same address starts afresh.
void ForgetDebugWindow(const DebugWindow* window);

// What the debugger asks of the windows that show programs.
class TraceHost {
public:
    virtual ~TraceHost() = default;
    // A new editor window for the program: a tab of its own, or the window of a traced callee.
    virtual DebugWindow* OpenProgramWindow(Tfun_rec* entry) = 0;
    // Shows the window modally; returns when it has been closed.
    virtual void ShowModal(DebugWindow* window) = 0;
    // Closes a traced callee's window once its debugging ended; the window's own close handling
    // (DebugSession::WindowClosed) runs before this returns.
    virtual void CloseWindow(DebugWindow* window) = 0;
    virtual void HideWindow(DebugWindow* window) = 0;
    virtual void ShowNormal(DebugWindow* window) = 0;
    virtual void ShowLine(DebugWindow* window, std::int32_t line) = 0;
    // The window's program stopped being debugged (its traced callee was closed).
    virtual void EndDebug(DebugWindow* window) = 0;
};

// The installed trace host; without one nothing can be traced into.
extern TraceHost* CurrentTraceHost;

// Makes the host the one every run and debugging session traces into for as long as this
// lives; the host installed before comes back when it goes. Installs nest strictly.
class TraceHostInstall {
public:
    explicit TraceHostInstall(TraceHost* host) noexcept;
    ~TraceHostInstall();
    TraceHostInstall(const TraceHostInstall&) = delete;
    TraceHostInstall& operator=(const TraceHostInstall&) = delete;

private:
    TraceHost* m_previous;
};
