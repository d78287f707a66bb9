// The trace host the workbench (or a test) installs, and the end of a window's life.
#include "interpreter/output.h"

TraceHost* CurrentTraceHost = nullptr;

TraceHostInstall::TraceHostInstall(TraceHost* host) noexcept : m_previous(CurrentTraceHost) {
    CurrentTraceHost = host;
}

TraceHostInstall::~TraceHostInstall() { CurrentTraceHost = m_previous; }

DebugWindow::~DebugWindow() { ForgetDebugWindow(this); }
