// The argument list of "exec name args", read when the program is bound; running the call is
// the run time's business (exec_statement.h).
#pragma once

#include "interpreter/records.h"

// Reads the argument list into the node's call object; a node bound again reads it afresh.
void PrepareExecNode(Tuser_fun* program, Tnode_rec* node);
