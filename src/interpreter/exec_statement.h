// Exec statements: the argument list of "exec name args", and running the call, either of a
// program of this language (or a built-in procedure) or of a database stored procedure.
#pragma once

#include "interpreter/records.h"

// At bind time: reads the argument list into the node's call object.
void PrepareExecNode(Tuser_fun* program, Tnode_rec* node);

// At run time; resolves the call object first when it is not resolved yet.
void ExecProcedure(Tuser_fun* program, Tnode_rec* node);
void CallStoredProc(Tuser_fun* program, Tnode_rec* node);
void CallUserProc(Tuser_fun* program, Tnode_rec* node);
