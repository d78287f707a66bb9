// Expression depth: measured with an explicit stack, since the trees it guards against are
// exactly those too deep to walk recursively.
#include "interpreter/expression_depth.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "interpreter/records.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"

namespace {

// An operand that holds a sub-select never counts as a subtree here, even if its subtree is set:
// sub-selects are statements with their own expressions, checked through checkNodes rather than as
// part of this depth.
bool isSubtree(const Toperand& operand) { return !operand.sub_select && operand.subtree; }

void checkNodes(Tuser_fun* program, Tnode_rec* node);

// Statements inside an expression (sub-selects, exists) have expressions of their own.
void checkOperandStatements(Tuser_fun* program, const Tvalue_rec* root) {
    // Walks every operand of the value tree with an explicit stack and hands each sub-select's
    // statement nodes to checkNodes.
    std::vector<const Tvalue_rec*> pending{root};
    while (!pending.empty()) {
        const Tvalue_rec* value = pending.back();
        pending.pop_back();
        if (value->operator_code == OperatorCode::GotoTarget) continue;  // names a label
        for (const Toperand& operand : value->operands) {
            if (operand.sub_select) checkNodes(program, operand.sub_select);
            else if (operand.subtree) pending.push_back(operand.subtree);
        }
    }
}

// Does nothing for a node without a compiled value.
void checkValue(Tuser_fun* program, const Tnode_rec* node, const Tvalue_rec* value) {
    if (!value) return;
    if (EvaluationDepth(value) > kMaxExpressionDepth) {
        const Tstatement_rec* place = node->first_token;
        RaiseRuntimeError(program->registry_entry, nullptr,
                          "表达式嵌套层次过深:" + TokenPosText(place));
    }
    // Runs only after the depth check has passed, so the nested statements are reached only once
    // the enclosing expression is within the bound.
    checkOperandStatements(program, value);
}

// The statement tree's own nesting is bounded by the parser, so it is walked recursively.
void checkNodes(Tuser_fun* program, Tnode_rec* node) {
    // Siblings are followed by the loop and children by recursion, so only the statement nesting
    // adds stack frames.
    for (; node; node = node->next) {
        checkValue(program, node, node->compiled);
        checkNodes(program, node->first_child);
        if (Tbranch_rec* branch = node->branch) {
            checkNodes(program, branch->condition);
            checkNodes(program, branch->then_node);
            checkNodes(program, branch->else_node);
        }
        if (Tloop_rec* loop = node->loop) {
            checkNodes(program, loop->condition);
            checkNodes(program, loop->body);
        }
    }
}

}  // namespace

int EvaluationDepth(const Tvalue_rec* value) {
    if (!value || value->operator_code == OperatorCode::GotoTarget) return 0;
    int deepest = 0;
    // The root counts as depth 1. Operand 0 keeps its parent's depth and operands 1 and 2 add one,
    // so a+(b+(c+d)) reaches 3, while the left-nested ((a+b)+c)+d stays at 1.
    std::vector<std::pair<const Tvalue_rec*, int>> pending{{value, 1}};
    while (!pending.empty()) {
        auto [v, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        const Toperand* operands = v->operands;
        if (isSubtree(operands[0])) pending.emplace_back(operands[0].subtree, depth);
        for (int i = 1; i < 3; ++i)
            if (isSubtree(operands[i])) pending.emplace_back(operands[i].subtree, depth + 1);
    }
    return deepest;
}

void CheckExpressionDepths(Tuser_fun* program) { checkNodes(program, program->first_node); }
