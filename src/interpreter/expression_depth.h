// The compile-time bound on how deeply an expression's evaluation recurses.
#pragma once

struct Tuser_fun;
struct Tvalue_rec;

// Nesting deeper than this would risk the stack when the expression is evaluated.
inline constexpr int kMaxExpressionDepth = 1000;

// The recursion the evaluation of the value needs: operands to the right nest, the left spine
// of a chain (1+1+...+1, a long and/or condition, an in-list) is walked without recursion.
int EvaluationDepth(const Tvalue_rec* value);

// Refuses, with "表达式嵌套层次过深:" and the statement's place, the first statement of the
// program whose expression nests deeper than kMaxExpressionDepth.
void CheckExpressionDepths(Tuser_fun* program);
