// Finding variables, cursors and labels, and handing declared variables to their program.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/records.h"

struct BindContext;

// An empty name finds nothing. Without ":" and without the alias flag a record matches by
// its name; otherwise by its alias, or by its name when it has none. Names compare exactly.
Tvar_rec* FindVariable(Tuser_fun* program, const std::string& name, Tvar_rec* chain, bool byAlias,
                       const Tvar_rec* skip);
// The cursor variable of that name in that cursor state.
Tvar_rec* FindCursorVariable(Tuser_fun* program, const std::string& name, Tvar_rec* chain,
                             std::int32_t state);
// Stores the first label node named by the goto in the goto node's compiled value.
void FindLabel(Tuser_fun* program, Tnode_rec* gotoNode, Tnode_rec* nodes);

// Append the node's chain to the program's variables (or parameters) and mark the node bound.
void DeclareVariables(Tuser_fun* program, Tnode_rec* declare, const BindContext& context);
void DeclareParameters(Tuser_fun* program, Tnode_rec* header);

// Makes the four system variables at the front of the variable chain (create), or resets
// them; either way clears LastSqlError.
void InitSystemVars(Tuser_fun* program, bool create);
Tvar_rec* FindSystemVariable(Tuser_fun* program, const char* name);

// In the order InitSystemVars makes them.
enum class SystemVariable : std::uint8_t { FetchStatus, RowCount, GetDate, Spid };
// The same variable as a look-up by its name, without the look-up once the program holds it.
Tvar_rec* FindSystemVariable(Tuser_fun* program, SystemVariable which);
