// The trace host the workbench (or a test) installs.
#include "interpreter/output.h"

TraceHost* CurrentTraceHost = nullptr;
