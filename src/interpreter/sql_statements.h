// Running the SQL statements of a program: selects, data-changing and DDL statements, the
// cursor statements, temporary "#" tables and the row copy between two databases.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/sql_layer.h"

class DebugWindow;

// The row count of the last select, command or cursor open.
extern std::int32_t RowsAffected;
// The row counts of result-page selects and commands summed since a built-in function call
// began; the call dispatcher zeroes it.
extern std::int32_t RowsTotal;

// Where a program's messages and result pages go: its entry's window, else OutputControl;
// null when neither exists (the output is then dropped).
DebugWindow* ProgramOutputWindow(const Tuser_fun* program);
void WriteMessage(const Tuser_fun* program, const std::string& text);
// Result pages are captioned "数据1", "数据2", ... per window; a window whose pages were
// cleared starts again at 1.
void ResetResultPages(const DebugWindow* window);

void ExecSelect(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result);
void ExecCommand(Tuser_fun* program, Tnode_rec* node);
void CursorOpen(Tuser_fun* program, Tnode_rec* node);
void CursorFetch(Tuser_fun* program, Tnode_rec* node);
void CursorClose(Tuser_fun* program, Tnode_rec* node);
void CursorDeallocate(Tuser_fun* program, Tnode_rec* node);
// Runs the select part on the source database and appends its rows to the target table, each
// row applied at once (committed, unless the target connection has a transaction open): a
// failure keeps the rows copied before it. The rows copied.
std::int32_t CopyInsertSelectRows(Tuser_fun* program, Tnode_rec* node);

// The layer that tests, the headless runner and the workbench install:
// InterpreterSql = &FirebirdSqlLayer(). Its PrepareNodeSql rewrites the statement and prepares
// it on its database (PrepareNodeQueries).
SqlLayer& FirebirdSqlLayer();
