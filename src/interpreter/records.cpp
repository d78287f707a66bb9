// Creating and freeing the records of a compiled program.
#include "interpreter/records.h"

#include "interpreter/error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"

// The node comes from the program's own node list, which is what lets FreeNode and FreeNodeChain
// later recognise it as registered.
Tnode_rec* NewNode(Tuser_fun* program, std::uint8_t kind) {
    Tnode_rec* node = program->nodes.create();
    node->kind = kind;
    return node;
}

Tbranch_rec* NewBranch(Tuser_fun* program) { return program->branches.create(); }
Tloop_rec* NewLoop(Tuser_fun* program) { return program->loops.create(); }
Tvalue_rec* NewValue(Tuser_fun* program) { return program->values.create(); }

// With before set, only the new variable's next is set, and whatever pointed at the neighbour
// still does, so the caller links the new variable in. Otherwise the neighbour's old next is
// replaced and the new variable's next stays null.
Tvar_rec* NewVar(Tuser_fun* program, Tvar_rec* neighbour, bool before) {
    Tvar_rec* variable = program->var_records.create();
    variable->token_kind = 23;
    if (neighbour) {
        if (before) variable->next = neighbour;
        else neighbour->next = variable;
    }
    return variable;
}

Tsql_var* NewSqlVar(Tuser_fun* program) {
    Tsql_var* entry = program->argument_entries.create();
    entry->token_kind = 23;
    return entry;
}

// Nothing happens unless the node's list releases it. Only the first owned object found is freed,
// in the order branch, loop, select, call, command. The expression, arguments and variables are
// freed only when none of those is set. Bound variables are left alone because they belong to the
// program's lists.
void FreeNode(Tuser_fun* program, Tnode_rec* node) {
    if (!program || !program->nodes.release(node)) return;
    FreeNodeChain(program, node->first_child);
    if (node->branch) {
        FreeBranch(program, node->branch);
    } else if (node->loop) {
        FreeLoop(program, node->loop);
    } else if (node->select_object) {
        FreeSqlObject(program, node->select_object);
    } else if (node->call_object) {
        FreePrcObject(program, node->call_object);
    } else if (node->command_object) {
        FreeCmdObject(program, node->command_object);
    } else {
        FreeValue(program, node->compiled);
        FreeSqlVarChain(program, node->arguments);
        if (!node->bound) FreeVarChain(program, node->variables);
    }
}

// Only the head is checked against the program's node list. Each next is read before its node is
// freed, so the walk goes on through the freed siblings.
void FreeNodeChain(Tuser_fun* program, Tnode_rec* node) {
    if (!program || !program->nodes.contains(node)) return;
    while (node) {
        Tnode_rec* next = node->next;
        FreeNode(program, node);
        node = next;
    }
}

// The predecessor is searched for, so a child absent from the list leaves it unchanged. Clearing
// the child's next keeps it from carrying its old siblings along.
void DetachChildNode(Tuser_fun*, Tnode_rec* parent, Tnode_rec* child) {
    if (!parent || !parent->first_child) throw InterpreterError("系统错误:000015!");
    if (parent->first_child == child) {
        parent->first_child = child->next;
    } else {
        for (Tnode_rec* n = parent->first_child; n; n = n->next) {
            if (n->next == child) {
                n->next = child->next;
                break;
            }
        }
    }
    if (child) child->next = nullptr;
}

void FreeBranch(Tuser_fun* program, Tbranch_rec* branch) {
    if (!program || !program->branches.release(branch)) return;
    FreeNodeChain(program, branch->condition);
    FreeNodeChain(program, branch->then_node);
    FreeNodeChain(program, branch->else_node);
}

void FreeLoop(Tuser_fun* program, Tloop_rec* loop) {
    if (!program || !program->loops.release(loop)) return;
    FreeNodeChain(program, loop->condition);
    FreeNodeChain(program, loop->body);
}

// Each operand may hold a subtree, a sub-select node and a literal. All subtrees are freed first,
// then the sub-select nodes, then the literals.
void FreeValue(Tuser_fun* program, Tvalue_rec* value) {
    if (!program || !program->values.release(value)) return;
    for (Toperand& operand : value->operands) FreeValue(program, operand.subtree);
    for (Toperand& operand : value->operands) FreeNode(program, operand.sub_select);
    for (Toperand& operand : value->operands) operand.literal.reset();
}

// The variable's cursor node is freed with it.
void FreeVar(Tuser_fun* program, Tvar_rec* variable) {
    if (!program || !program->var_records.release(variable)) return;
    FreeNode(program, variable->cursor_node);
    ClearData(variable, false);
    // The slot waits for its reuse or the program's sweep; the text it held, a copy of a
    // deep run's large value perhaps, must not wait with it.
    std::string().swap(variable->text);
}

void FreeVarChain(Tuser_fun* program, Tvar_rec* variable) {
    while (variable) {
        Tvar_rec* next = variable->next;
        FreeVar(program, variable);
        variable = next;
    }
}

void FreeSqlVar(Tuser_fun* program, Tsql_var* entry) {
    if (!program || !program->argument_entries.release(entry)) return;
    ClearData(entry, false);
}

void FreeSqlVarChain(Tuser_fun* program, Tsql_var* entry) {
    while (entry) {
        Tsql_var* next = entry->next;
        FreeSqlVar(program, entry);
        entry = next;
    }
}

// A negative or zero index returns the head. For a, b, c, index 2 gives c and index 5 gives null.
Tvar_rec* ChainElement(Tvar_rec* chain, int index) {
    for (; chain && index > 0; --index) chain = chain->next;
    return chain;
}

int ChainLength(const Tvar_rec* chain) {
    int count = 0;
    for (; chain; chain = chain->next) ++count;
    return count;
}
