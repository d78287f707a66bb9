// Checking the statement tree and compiling expressions by precedence levels.
#include "interpreter/binder.h"

#include <vector>

#include "interpreter/error.h"
#include "interpreter/lexer.h"
#include "interpreter/parser.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"
#include "interpreter/token_list.h"

namespace {

bool isSqlKind(std::uint8_t kind) {
    return kind == NodeKind::Select || kind == NodeKind::Command || kind == NodeKind::Exec;
}

// --- checking the tree ---

bool droppable(const Tstatement_rec* t) {
    return (t->token_kind == TokenKind::Group && !t->child) ||
           t->token_kind == TokenKind::Semicolon || t->token_kind == TokenKind::Keyword;
}

void narrowRange(Tnode_rec* node) {
    Tstatement_rec* first = node->first_token;
    Tstatement_rec* last = node->last_token;
    while (first && droppable(first)) {
        if (first == last) {
            first = last = nullptr;
            break;
        }
        first = first->expr_next;
    }
    while (first && last && droppable(last)) {
        if (last == first) {
            first = last = nullptr;
            break;
        }
        last = last->expr_prior;
    }
    if (!first || !last) first = last = nullptr;
    node->first_token = first;
    node->last_token = last;
    if (first) first->expr_prior = nullptr;
    if (last) last->expr_next = nullptr;
}

void validateChain(Tnode_rec* node);

void validateNode(Tnode_rec* node) {
    if (!node->first_child && (!node->first_token || !node->last_token))
        throw InterpreterError("语句不完整，行:" + std::to_string(node->line));
    if (!isSqlKind(node->kind) && node->kind != NodeKind::Block) narrowRange(node);
    if (node->loop) {
        validateChain(node->loop->condition);
        validateChain(node->loop->body);
    }
    if (node->branch) {
        validateChain(node->branch->condition);
        validateChain(node->branch->then_node);
        validateChain(node->branch->else_node);
    }
    if (!isSqlKind(node->kind)) validateChain(node->first_child);
}

void validateChain(Tnode_rec* node) {
    for (; node; node = node->next) validateNode(node);
}

// --- compiling expressions ---

class ExpressionCompiler {
public:
    ExpressionCompiler(Tuser_fun* program, Tnode_rec* node, const BindContext& context)
        : m_program(program), m_node(node), m_context(context) {}

    Tvalue_rec* compile(Tstatement_rec* first, Tstatement_rec* last);

private:
    [[noreturn]] void fail(const std::string& text) {
        for (Tvalue_rec* record : m_made) FreeValue(m_program, record);
        RaiseRuntimeError(m_program->registry_entry, m_node, text);
    }
    Tvalue_rec* newRecord(std::uint8_t code) {
        Tvalue_rec* record = NewValue(m_program);
        record->operator_code = code;
        m_made.push_back(record);
        return record;
    }
    void classifyTypeWord(Tstatement_rec* token);
    void fillOperand(Toperand& operand, Tstatement_rec* token);
    void compileOperand(Toperand& operand, Tstatement_rec* token);
    Tvalue_rec* compileGroup(Tstatement_rec* owner);
    Tvalue_rec* compileCursorStatement(Tstatement_rec* first);
    Tvalue_rec* compileFetch(Tstatement_rec* first);
    Tvar_rec* findVariable(const std::string& name) {
        if (Tvar_rec* v = FindVariable(m_program, name, m_program->parameters, false, nullptr))
            return v;
        return FindVariable(m_program, name, m_program->variables, false, nullptr);
    }
    std::string tokenText(const Tstatement_rec* t) { return t->text + " " + TokenPosText(t); }

    Tuser_fun* m_program;
    Tnode_rec* m_node;
    const BindContext& m_context;
    std::vector<Tvalue_rec*> m_made;
};

// A type or datepart word that names a function or procedure is a call: char(65).
void ExpressionCompiler::classifyTypeWord(Tstatement_rec* token) {
    if (token->token_kind != TokenKind::TypeWord || !m_context.callees) return;
    int callee = m_context.callees->ClassifyCallee(token->text);
    if (callee == 1) token->token_kind = TokenKind::Call;
    else if (callee == 2) token->token_kind = TokenKind::ProcedureCall;
}

void ExpressionCompiler::fillOperand(Toperand& operand, Tstatement_rec* token) {
    if (token->compiled) {
        operand.subtree = token->compiled;
    } else if (token->token_kind == TokenKind::Literal && token->type_code == TypeCode::Var &&
               token->sub_select) {
        operand.sub_select = token->sub_select;
        DetachChildNode(m_program, m_node, token->sub_select);
    } else {
        compileOperand(operand, token);
    }
}

Tvalue_rec* ExpressionCompiler::compileGroup(Tstatement_rec* owner) {
    Tstatement_rec* last = owner->child;
    while (last->next) last = last->next;
    ExpressionCompiler inner(m_program, m_node, m_context);
    Tvalue_rec* result = inner.compile(owner->child, last);
    m_made.insert(m_made.end(), inner.m_made.begin(), inner.m_made.end());
    return result;
}

void ExpressionCompiler::compileOperand(Toperand& operand, Tstatement_rec* token) {
    const std::uint8_t kind = token->token_kind;
    if (!token->compiled && (token->child || kind == TokenKind::Call || kind == TokenKind::ProcedureCall)) {
        Tvalue_rec* record = nullptr;
        if (kind == TokenKind::Call || kind == TokenKind::ProcedureCall) {
            record = newRecord(kind);
            record->call_name = token->text;
            if (token->child) record->operands[1].subtree = compileGroup(token);
        } else if (kind == TokenKind::TypeWord) {
            record = newRecord(OperatorCode::TypeWord);
            ParseTypeName(token, false, record->operands[0].value);
        } else if (kind == TokenKind::Group) {
            record = newRecord(OperatorCode::Literal);
            record->operands[0].subtree = compileGroup(token);
        } else {
            fail("无效的字符:" + tokenText(token));
        }
        token->compiled = record;
    }
    if (token->compiled) {
        operand.subtree = token->compiled;
        return;
    }
    switch (kind) {
        case TokenKind::Identifier:
            operand.variable = findVariable(token->text);
            if (!operand.variable) fail("变量未定义:" + tokenText(token));
            return;
        case TokenKind::TypeWord:
            if (IsTypeWord(token->text)) ParseTypeName(token, false, operand.value);
            else operand.value = *token;  // a datepart word, as the day of dateadd(day, ...)
            return;
        case TokenKind::Literal:
            operand.value = *token;
            operand.value.next_element = nullptr;
            operand.value.variable = nullptr;
            return;
        default:
            fail("无效的字符:" + tokenText(token));
    }
}

Tvalue_rec* ExpressionCompiler::compileCursorStatement(Tstatement_rec* first) {
    Tvalue_rec* record = newRecord(24);
    if (first->token_kind == TokenKind::Identifier)
        record->operands[0].variable =
            FindCursorVariable(m_program, first->text, m_program->variables, 0);
    if (!record->operands[0].variable) fail("游标未定义:" + tokenText(first));
    return record;
}

Tvalue_rec* ExpressionCompiler::compileFetch(Tstatement_rec* first) {
    Tvalue_rec* record = newRecord(24);
    Tstatement_rec* t = first;
    if (t->token_kind == TokenKind::Identifier && t->text == "next" && t->expr_next &&
        t->expr_next->text == "from" && t->expr_next->expr_next &&
        t->expr_next->expr_next->token_kind == TokenKind::Identifier) {
        Tstatement_rec* name = t->expr_next->expr_next;
        record->operands[0].variable =
            FindCursorVariable(m_program, name->text, m_program->variables, 0);
        if (!record->operands[0].variable) fail("游标未定义:" + tokenText(name));
        t = name->expr_next;
        if (t && t->token_kind == TokenKind::Identifier && t->text == "into") {
            for (t = t->expr_next; t; t = t->expr_next) {
                if (t->token_kind == TokenKind::Comma) continue;
                if (t->token_kind != TokenKind::Identifier) fail("fetch语法错误:" + tokenText(first));
                Tvar_rec* v = FindVariable(m_program, t->text, m_program->variables, false, nullptr);
                if (!v) v = FindVariable(m_program, t->text, m_program->parameters, false, nullptr);
                if (!v) fail("变量未定义:" + tokenText(t));
                Tsql_var* entry = NewSqlVar(m_program);
                entry->name = v->name;
                entry->variable = v;
                entry->next = m_node->arguments;
                m_node->arguments = entry;
            }
        }
    }
    if (!record->operands[0].variable) fail("游标未定义:" + tokenText(first));
    return record;
}

Tvalue_rec* ExpressionCompiler::compile(Tstatement_rec* first, Tstatement_rec* last) {
    if (!first) return nullptr;
    (void)last;  // the chain itself ends there: the range was cut by the tree check
    switch (m_node->kind) {
        case NodeKind::Open:
        case NodeKind::Close:
        case NodeKind::Deallocate: return compileCursorStatement(first);
        case NodeKind::Fetch: return compileFetch(first);
        default: break;
    }
    Tstatement_rec* start = first;
    Tvalue_rec* root = nullptr;
    for (int level : kOperatorLevels) {
        for (;;) {
            int found = level;
            Tstatement_rec* op = FindOperatorToken(start, found);
            if (!op) break;
            const bool unary = op->token_kind == OperatorCode::Not;
            Tstatement_rec* left = unary ? nullptr : op->expr_prior;
            Tstatement_rec* right = op->expr_next;
            if (!unary && !left) fail("左边缺少运算值:" + TokenPosText(op));
            if (!right) fail("右边缺少运算值:" + TokenPosText(op));
            Tstatement_rec* upper = nullptr;
            if (op->token_kind == OperatorCode::Between) {
                Tstatement_rec* andToken = right->expr_next;
                upper = andToken ? andToken->expr_next : nullptr;
                if (!andToken || andToken->token_kind != OperatorCode::And || !upper || !upper->next)
                    fail("between语法错误:" + TokenPosText(op));
            }
            if (op->token_kind != OperatorCode::Comma) {
                if (left) classifyTypeWord(left);
                classifyTypeWord(right);
            }
            Tvalue_rec* record = newRecord(op->token_kind);
            if (left) fillOperand(record->operands[0], left);
            fillOperand(record->operands[1], right);
            if (upper) fillOperand(record->operands[2], upper);
            // The last operand token stands for the whole reduced sub-expression.
            Tstatement_rec* replaced = unary ? op : left;
            Tstatement_rec* survivor = upper ? upper : right;
            survivor->expr_prior = replaced->expr_prior;
            if (replaced->expr_prior) replaced->expr_prior->expr_next = survivor;
            if (replaced == start) start = survivor;
            survivor->compiled = record;
            root = record;
        }
    }
    if (root) {
        if (start->expr_next || start->compiled != root) fail("语法错误:" + TokenPosText(start));
        return root;
    }
    if (start->expr_next) fail("语法错误:" + TokenPosText(start));
    classifyTypeWord(start);
    Tvalue_rec* record = newRecord(start->token_kind);
    fillOperand(record->operands[0], start);
    if (Tvalue_rec* subtree = record->operands[0].subtree) {
        record->operands[0].subtree = nullptr;
        FreeValue(m_program, record);
        m_made.pop_back();
        return subtree;
    }
    return record;
}

}  // namespace

void ValidateNodes(Tuser_fun* program) { validateChain(program->first_node); }

Tvalue_rec* CompileExpression(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first,
                              Tstatement_rec* last, const BindContext& context) {
    return ExpressionCompiler(program, node, context).compile(first, last);
}

void BindNodes(Tuser_fun* program, Tnode_rec* first, const BindContext& context) {
    for (Tnode_rec* node = first; node; node = node->next) {
        if (!isSqlKind(node->kind) && node->first_child) BindNodes(program, node->first_child, context);
        switch (node->kind) {
            case NodeKind::Header: DeclareParameters(program, node); break;
            case NodeKind::Declaration: DeclareVariables(program, node, context); break;
            case NodeKind::Expression:
            case NodeKind::Open:
            case NodeKind::Fetch:
            case NodeKind::Close:
            case NodeKind::Deallocate:
            case NodeKind::Return:
                node->compiled =
                    CompileExpression(program, node, node->first_token, node->last_token, context);
                break;
            case NodeKind::While:
            case NodeKind::CaseOf:
                if (!node->loop) break;
                BindNodes(program, node->loop->condition, context);
                BindNodes(program, node->loop->body, context);
                break;
            case NodeKind::If:
                if (!node->branch) break;
                BindNodes(program, node->branch->condition, context);
                BindNodes(program, node->branch->then_node, context);
                BindNodes(program, node->branch->else_node, context);
                break;
            case NodeKind::Select:
            case NodeKind::Command:
            case NodeKind::Exec:
                if (context.sql) context.sql->PrepareNodeSql(program, node);
                break;
            case NodeKind::Goto:
                FindLabel(program, node, program->first_node);
                if (!node->compiled && node->last_token)
                    RaiseRuntimeError(program->registry_entry, node,
                                      "未找到定义的标签:" + node->last_token->text + " 位置：" +
                                          TokenPosText(node->last_token));
                break;
            default: break;
        }
        node->bound = 1;
    }
}
