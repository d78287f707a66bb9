// The built-ins that reach the database or run dynamic text: object_id, exec, exec_cmd,
// exec_sql, sp_executesql and sp_id. Each follows the built-ins' convention (builtins.h) and
// works on CurrentConnection, which the call dispatcher sets to the caller's connection.
#pragma once

#include <string>

#include "interpreter/records.h"

// Dynamic texts that run further dynamic texts stop at this depth instead of exhausting the
// stack.
inline constexpr int kMaxExecNesting = 32;
inline constexpr const char* kExecNestingTooDeep = "exec嵌套层次过深!";

// 1 when a user table (not a view, not a system table) of that name exists, else 0.
void BuiltinObjectId(Tvar_rec* arguments, Tdata_rec* result);
// Runs a text of the procedural language as a temporary program.
void BuiltinExec(Tvar_rec* arguments, Tdata_rec* result);
// Runs a data-changing or DDL statement; the further arguments are its ":name" parameters in
// the order they first appear.
void BuiltinExecCmd(Tvar_rec* arguments, Tdata_rec* result);
// Runs a select with positional parameters as exec_cmd does; the arguments after those
// values that carry the out flag receive the fields of the first row by position.
void BuiltinExecSql(Tvar_rec* arguments, Tdata_rec* result);
// Runs a text as a temporary procedure whose parameters are declared by the second argument
// and take the values from the third on.
void BuiltinSpExecutesql(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinSpId(Tvar_rec* arguments, Tdata_rec* result);

// The dispatcher's table test: no called name is ever taken for a table, so no query is made.
bool TableExists(Tuser_fun* program, const std::string& name);
