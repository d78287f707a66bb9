// The last compile phases: checking the statement tree, compiling each node's expression into
// value records, and handing SQL statements to be prepared.
#pragma once

#include "interpreter/records.h"

class CalleeDirectory;

// Prepares the SQL of select and data-changing nodes; the SQL rewriting implements it.
class SqlPreparer {
public:
    virtual ~SqlPreparer() = default;
    virtual void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) = 0;
};

struct BindContext {
    const CalleeDirectory* callees = nullptr;  // null: no word names a function or procedure
    SqlPreparer* sql = nullptr;                // null: SQL statements stay unprepared
};

// Every node must have both ends or children; each range loses its leading and trailing
// keywords, ";" and empty groups, and its expression chain is cut at both ends.
void ValidateNodes(Tuser_fun* program);

void BindNodes(Tuser_fun* program, Tnode_rec* first, const BindContext& context);
Tvalue_rec* CompileExpression(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first,
                              Tstatement_rec* last, const BindContext& context);
