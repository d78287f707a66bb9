// Look-ups the binder makes for every name: the first variable of a name in a chain, and the
// first label of a name in the statement tree. Each index grows with its chain or is built
// once per tree, so binding a program with many names stays linear.
#pragma once

#include <string>
#include <unordered_map>

struct Tvar_rec;
struct Tnode_rec;

// The first record of each name in one variable chain. Records are appended to a chain during
// a compile, never taken out, so the index only has to catch up with the chain's end.
class VariableIndex {
public:
    Tvar_rec* find(Tvar_rec* head, const std::string& name);
    Tvar_rec* last(Tvar_rec* head);  // the chain's last record, null for an empty chain
    void clear();

private:
    void catchUp(Tvar_rec* head);

    Tvar_rec* m_head = nullptr;
    Tvar_rec* m_last = nullptr;
    std::unordered_map<std::string, Tvar_rec*> m_first;
};

// The first label node of each name, in the order a depth-first search meets them.
class LabelIndex {
public:
    Tnode_rec* find(Tnode_rec* tree, const std::string& name);
    void clear();

private:
    void add(Tnode_rec* nodes);

    Tnode_rec* m_tree = nullptr;
    bool m_built = false;
    std::unordered_map<std::string, Tnode_rec*> m_first;
};
