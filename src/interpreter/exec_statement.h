// Exec statements at run time: the call of a program of this language (or a built-in procedure)
// or of a database stored procedure. Its arguments are read when binding (exec_arguments.h).
#pragma once

#include "interpreter/records.h"

// Resolves the call object first when it is not resolved yet.
void ExecProcedure(Tuser_fun* program, Tnode_rec* node);
void CallStoredProc(Tuser_fun* program, Tnode_rec* node);
void CallUserProc(Tuser_fun* program, Tnode_rec* node);
