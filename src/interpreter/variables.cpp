// Variable, cursor and label lookups, and the binder's declaration steps.
#include "interpreter/variables.h"

#include "interpreter/binder.h"
#include "interpreter/parser.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"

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
    for (Tvar_rec* v = chain; v; v = v->next)
        if (v->type_code == TypeCode::Cursor && v->name == name && v->cursor_state == state)
            return v;
    return nullptr;
}

namespace {

Tnode_rec* findLabelIn(Tnode_rec* nodes, const std::string& name);

// Searches one node and its parts: the child list when there is one, else the branches of
// an if and the body of a loop.
Tnode_rec* findLabelInNode(Tnode_rec* node, const std::string& name) {
    if (node->kind == NodeKind::Label && node->first_token && node->first_token->text == name)
        return node;
    if (node->first_child) return findLabelIn(node->first_child, name);
    if (node->branch) {
        if (Tnode_rec* found = findLabelIn(node->branch->then_node, name)) return found;
        return findLabelIn(node->branch->else_node, name);
    }
    if (node->loop) return findLabelIn(node->loop->body, name);
    return nullptr;
}

Tnode_rec* findLabelIn(Tnode_rec* nodes, const std::string& name) {
    for (Tnode_rec* n = nodes; n; n = n->next)
        if (Tnode_rec* found = findLabelInNode(n, name)) return found;
    return nullptr;
}

template <typename Chain>
void appendChain(Chain*& head, Chain* chain) {
    if (!head) {
        head = chain;
        return;
    }
    Chain* last = head;
    while (last->next) last = last->next;
    last->next = chain;
}

}  // namespace

void FindLabel(Tuser_fun* program, Tnode_rec* gotoNode, Tnode_rec* nodes) {
    if (!gotoNode->last_token) return;
    Tnode_rec* label = findLabelIn(nodes, gotoNode->last_token->text);
    if (!label) return;
    Tvalue_rec* target = NewValue(program);
    target->operator_code = OperatorCode::GotoTarget;
    target->operands[0].sub_select = label;
    gotoNode->compiled = target;
}

void DeclareVariables(Tuser_fun* program, Tnode_rec* declare, const BindContext& context) {
    Tvar_rec* declared = declare->variables;
    appendChain(program->variables, declared);
    declare->bound = 1;
    for (Tvar_rec* v = declared; v; v = v->next) {
        if (v->type_code == TypeCode::Cursor) {
            if (v->cursor_node) BindNodes(program, v->cursor_node, context);
            v->cursor_state = 0;
            continue;
        }
        if (FindVariable(program, v->name, program->variables, false, v) ||
            FindVariable(program, v->name, program->parameters, false, nullptr))
            RaiseRuntimeError(program->registry_entry, declare, "重复定义变量:" + v->name);
    }
}

void DeclareParameters(Tuser_fun* program, Tnode_rec* header) {
    appendChain(program->parameters, header->variables);
    header->bound = 1;
}
