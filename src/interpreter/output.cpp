// The trace host the workbench (or a test) installs, and the end of a window's life.
#include "interpreter/output.h"

TraceHost* CurrentTraceHost = nullptr;

DebugWindow::~DebugWindow() { ForgetDebugWindow(this); }
