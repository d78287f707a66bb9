// What the executor and the binder need of the SQL side of the interpreter: preparing the SQL
// of select and data-changing nodes, running them, and the cursor statements. Exec statements
// are calls and go their own way (exec_statement.h).
#pragma once

#include "interpreter/binder.h"

struct Tdata_rec;

class SqlLayer : public SqlPreparer {
public:
    virtual void ExecSelect(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) = 0;
    virtual void ExecCommand(Tuser_fun* program, Tnode_rec* node) = 0;
    virtual void CursorOpen(Tuser_fun* program, Tnode_rec* node) = 0;
    virtual void CursorFetch(Tuser_fun* program, Tnode_rec* node) = 0;
    virtual void CursorClose(Tuser_fun* program, Tnode_rec* node) = 0;
    virtual void CursorDeallocate(Tuser_fun* program, Tnode_rec* node) = 0;
};

// Installed once at start-up; without it a program that reaches SQL fails with
// "SQL语句执行器未安装!" at that statement.
extern SqlLayer* InterpreterSql;
