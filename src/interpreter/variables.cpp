// Variable, cursor and label lookups, the binder's declaration steps, and the system variables.
#include "interpreter/variables.h"

#include <string_view>

#include "foundation/globals.h"
#include "interpreter/binder.h"
#include "interpreter/parser.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"

// Walks the chain from its head and returns the first match, so an earlier record hides a later
// one with the same name. The skip record lets a caller look past one entry, for example to find
// another record with the same name.
Tvar_rec* FindVariable(Tuser_fun*, const std::string& name, Tvar_rec* chain, bool byAlias,
                       const Tvar_rec* skip) {
    if (name.empty()) return nullptr;
    const bool matchAlias = byAlias || name[0] == ':';
    for (Tvar_rec* v = chain; v; v = v->next) {
        if (v == skip) continue;
        bool match = matchAlias ? (v->alias == name || (v->alias.empty() && v->name == name))
                                : v->name == name;
        if (match) return v;
    }
    return nullptr;
}

Tvar_rec* FindCursorVariable(Tuser_fun*, const std::string& name, Tvar_rec* chain,
                             std::int32_t state) {
    // Type, name and cursor state must all match; the first such record in chain order is
    // returned.
    for (Tvar_rec* v = chain; v; v = v->next)
        if (v->type_code == TypeCode::Cursor && v->name == name && v->cursor_state == state)
            return v;
    return nullptr;
}

namespace {

// Appends a chain to the program's variables or parameters; the index knows where it ends.
void appendChain(Tuser_fun* program, Tvar_rec*& head, VariableIndex& index, Tvar_rec* chain) {
    // The version is bumped before the link changes. When the chain is empty, the index's last is
    // null and the new chain becomes the head.
    MarkChainsChanged(program);
    Tvar_rec* last = index.last(head);
    (last ? last->next : head) = chain;
}

}  // namespace

// If the goto has no last token, or no label of that name exists, the node's compiled value is
// left untouched.
void FindLabel(Tuser_fun* program, Tnode_rec* gotoNode, Tnode_rec* nodes) {
    if (!gotoNode->last_token) return;
    Tnode_rec* label = program->label_index.find(nodes, gotoNode->last_token->text);
    if (!label) return;
    Tvalue_rec* target = NewValue(program);
    target->operator_code = OperatorCode::GotoTarget;
    target->operands[0].sub_select = label;
    gotoNode->compiled = target;
}

void DeclareVariables(Tuser_fun* program, Tnode_rec* declare, const BindContext& context) {
    Tvar_rec* declared = declare->variables;
    appendChain(program, program->variables, program->variable_index, declared);
    // The chain is appended and the node is marked bound before the loop, so both have already
    // happened by the time a duplicate is reported.
    declare->bound = 1;
    for (Tvar_rec* v = declared; v; v = v->next) {
        if (v->type_code == TypeCode::Cursor) {
            // A cursor's query node is bound with the same context. Cursors skip the duplicate
            // check below and start in state 0.
            if (v->cursor_node) BindNodes(program, v->cursor_node, context);
            v->cursor_state = 0;
            continue;
        }
        // A name declared before, or again later in this declaration, whose own check then
        // finds this one first.
        if (program->variable_index.find(program->variables, v->name) != v ||
            program->parameter_index.find(program->parameters, v->name))
            RaiseRuntimeError(program->registry_entry, declare, "重复定义变量:" + v->name);
    }
}

// Parameters are appended without any duplicate check. DeclareVariables checks a variable's name
// against them later.
void DeclareParameters(Tuser_fun* program, Tnode_rec* header) {
    appendChain(program, program->parameters, program->parameter_index, header->variables);
    header->bound = 1;
}

// ---- system variables ----

namespace {

Tvar_rec* makeSystemVariable(Tuser_fun* program, Tvar_rec* after, const char* name,
                             std::uint8_t type) {
    // Each record is made after the previous one, so the four form one chain in the order of
    // kSystemVariables.
    Tvar_rec* v = NewVar(program, after, false);
    v->name = name;
    v->type_code = type;
    v->token_kind = TokenKind::Identifier;
    return v;
}

// The null flag and the text are cleared for every record. A name other than the four listed gets
// only that clearing and no starting value.
void resetSystemVariable(Tvar_rec* v) {
    v->null_flag = 0;
    v->text.clear();
    if (v->name == "@@fetch_status")
        v->number_value = -1;
    else if (v->name == "@@rowcount")
        v->number_value = 0;
    else if (v->name == "@@getdate")
        v->date_value = ProgramStartTime;
    else if (v->name == "@@spid")
        v->number_value = SpidValue;
}

// The order must match the SystemVariable enum, because FindSystemVariable(which) uses the enum
// value as an index into this array and into system_variables.
constexpr const char* kSystemVariables[] = {"@@fetch_status", "@@rowcount", "@@getdate", "@@spid"};

}  // namespace

Tvar_rec* FindSystemVariable(Tuser_fun* program, const char* name) {
    return FindVariable(program, name, program->variables, false, nullptr);
}

Tvar_rec* FindSystemVariable(Tuser_fun* program, SystemVariable which) {
    const auto index = static_cast<std::size_t>(which);
    Tvar_rec* held = program->system_variables[index];
    // The held pointer is trusted only while the chain still starts with the first held record.
    // After ReleaseCompiled both are null, so the lookup falls back to a search by name, which
    // finds nothing on an empty chain.
    if (held && program->variables == program->system_variables[0]) return held;
    return FindSystemVariable(program, kSystemVariables[index]);
}

void InitSystemVars(Tuser_fun* program, bool create) {
    LastSqlError.clear();
    // When create is asked for but a chain already exists, the code takes the reset path below
    // instead of building a second set.
    if (create && !program->variables) {
        Tvar_rec* last = nullptr;
        int held = 0;
        for (const char* name : kSystemVariables) {
            const bool date = std::string_view(name) == "@@getdate";
            last = makeSystemVariable(program, last, name,
                                      date ? TypeCode::Datetime : TypeCode::Integer);
            if (!program->variables) program->variables = last;
            // held runs from 0 to 3, filling system_variables in enum order.
            program->system_variables[held++] = last;
            resetSystemVariable(last);
        }
        return;
    }
    for (const char* name : kSystemVariables)
        if (Tvar_rec* v = FindSystemVariable(program, name)) resetSystemVariable(v);
}
