// Indexes of variables and labels for binding.
#include "interpreter/bind_index.h"

#include "interpreter/parser.h"
#include "interpreter/records.h"

void VariableIndex::catchUp(Tvar_rec* head) {
    if (head != m_head) {
        clear();
        m_head = head;
    }
    for (Tvar_rec* v = m_last ? m_last->next : m_head; v; v = v->next) {
        m_first.try_emplace(v->name, v);
        m_last = v;
    }
}

Tvar_rec* VariableIndex::find(Tvar_rec* head, const std::string& name) {
    catchUp(head);
    auto found = m_first.find(name);
    return found == m_first.end() ? nullptr : found->second;
}

Tvar_rec* VariableIndex::last(Tvar_rec* head) {
    catchUp(head);
    return m_last;
}

void VariableIndex::clear() {
    m_head = nullptr;
    m_last = nullptr;
    m_first.clear();
}

// The same order as a search that looks at each node, then its child list when it has one,
// else the branches of an if and the body of a loop.
void LabelIndex::add(Tnode_rec* nodes) {
    for (Tnode_rec* node = nodes; node; node = node->next) {
        if (node->kind == NodeKind::Label && node->first_token)
            m_first.try_emplace(node->first_token->text, node);
        if (node->first_child) {
            add(node->first_child);
        } else if (node->branch) {
            add(node->branch->then_node);
            add(node->branch->else_node);
        } else if (node->loop) {
            add(node->loop->body);
        }
    }
}

Tnode_rec* LabelIndex::find(Tnode_rec* tree, const std::string& name) {
    if (!m_built || tree != m_tree) {
        clear();
        m_tree = tree;
        add(tree);
        m_built = true;
    }
    auto found = m_first.find(name);
    return found == m_first.end() ? nullptr : found->second;
}

void LabelIndex::clear() {
    m_tree = nullptr;
    m_built = false;
    m_first.clear();
}
