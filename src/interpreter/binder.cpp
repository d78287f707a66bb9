// Checking the statement tree and compiling expressions by precedence levels.
#include "interpreter/binder.h"

#include <memory>
#include <utility>
#include <vector>

#include "interpreter/error.h"
#include "interpreter/exec_arguments.h"
#include "interpreter/lexer.h"
#include "interpreter/parser.h"
#include "interpreter/runtime_error.h"
#include "interpreter/token_list.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"

namespace {

bool isSqlKind(std::uint8_t kind) {
    return kind == NodeKind::Select || kind == NodeKind::Command || kind == NodeKind::Exec;
}

// The operand's literal value, made empty.
Tdata_rec& newLiteral(Toperand& operand) {
    operand.literal = std::make_unique<Tdata_rec>();
    return *operand.literal;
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
    // An exists node's range starts at its placeholder inside the enclosing statement's
    // expression: cutting the chain there would split that expression.
    if (!isSqlKind(node->kind) && node->kind != NodeKind::Block && node->kind != NodeKind::Exists)
        narrowRange(node);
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

bool isPlaceholder(const Tstatement_rec* t) {
    return t->token_kind == TokenKind::Literal && t->type_code == TypeCode::Var && t->sub_select;
}

bool isNotBeforeNot(const Tstatement_rec* t) {
    return t->token_kind == OperatorCode::Not && t->expr_next &&
           t->expr_next->token_kind == OperatorCode::Not;
}

bool isIdentifier(const Tstatement_rec* t, const char* text) {
    return t && t->token_kind == TokenKind::Identifier && t->text == text;
}

class ExpressionCompiler {
public:
    ExpressionCompiler(Tuser_fun* program, Tnode_rec* node, const BindContext& context)
        : m_program(program), m_node(node), m_context(context) {}

    // Any failure, also one raised by a type name or by detaching a child node, first frees
    // every record made.
    Tvalue_rec* compileNode(Tstatement_rec* first) {
        try {
            return compileStatement(first);
        } catch (...) {
            for (Tvalue_rec* record : m_made) FreeValue(m_program, record);
            throw;
        }
    }

private:
    // The message names the token; so does the error's place.
    [[noreturn]] void fail(const Tstatement_rec* at, const std::string& text) {
        RaiseRuntimeError(m_program->registry_entry, m_node, text,
                          TokenPlace(m_program->registry_entry, at));
    }
    Tvalue_rec* newRecord(std::uint8_t code) {
        Tvalue_rec* record = NewValue(m_program);
        record->operator_code = code;
        m_made.push_back(record);
        return record;
    }
    std::string tokenText(const Tstatement_rec* t) { return t->text + " " + TokenPosText(t); }

    Tvalue_rec* compileStatement(Tstatement_rec* first);
    Tvalue_rec* compileCursorStatement(Tstatement_rec* first);
    Tvalue_rec* compileFetch(Tstatement_rec* first);
    void bindIntoList(Tstatement_rec* into, Tstatement_rec* fetchWord);
    Tvalue_rec* compileChain(Tstatement_rec* first);
    // Returns the token that now stands for the reduced sub-expression.
    Tstatement_rec* reduceOperator(Tstatement_rec* op, Tstatement_rec*& start);
    Tstatement_rec* reduceNotRun(Tstatement_rec* first, Tstatement_rec*& start);
    Tvalue_rec* compileSingleToken(Tstatement_rec* token);
    Tvalue_rec* compileGroup(Tstatement_rec* owner);
    void classifyTypeWord(Tstatement_rec* token);
    void fillOperand(Toperand& operand, Tstatement_rec* token);
    void compileOperand(Toperand& operand, Tstatement_rec* token);
    Tvalue_rec* compileParenthesised(Tstatement_rec* token);
    Tvar_rec* findVariable(const std::string& name) {
        if (Tvar_rec* v = findParameterOnly(name)) return v;
        return findVariableOnly(name);
    }
    // Plain names go through the program's indexes; ":" names match aliases, as FindVariable
    // does.
    Tvar_rec* findParameterOnly(const std::string& name) {
        if (name.empty() || name[0] == ':')
            return FindVariable(m_program, name, m_program->parameters, false, nullptr);
        return m_program->parameter_index.find(m_program->parameters, name);
    }
    Tvar_rec* findVariableOnly(const std::string& name) {
        if (name.empty() || name[0] == ':')
            return FindVariable(m_program, name, m_program->variables, false, nullptr);
        return m_program->variable_index.find(m_program->variables, name);
    }
    Tvar_rec* findCursor(const std::string& name) {
        return FindCursorVariable(m_program, name, m_program->variables, 0);
    }

    Tuser_fun* m_program;
    Tnode_rec* m_node;
    const BindContext& m_context;
    std::vector<Tvalue_rec*> m_made;
};

Tvalue_rec* ExpressionCompiler::compileStatement(Tstatement_rec* first) {
    if (!first) return nullptr;
    switch (m_node->kind) {
        case NodeKind::Open:
        case NodeKind::Close:
        case NodeKind::Deallocate:
            return compileCursorStatement(first);
        case NodeKind::Fetch:
            return compileFetch(first);
        default:
            return compileChain(first);
    }
}

// open c, close c, deallocate c: the record names the cursor and evaluates nothing.
Tvalue_rec* ExpressionCompiler::compileCursorStatement(Tstatement_rec* first) {
    Tvalue_rec* record = newRecord(OperatorCode::None);
    if (first->token_kind == TokenKind::Identifier)
        record->operands[0].variable = findCursor(first->text);
    if (!record->operands[0].variable) fail(first, "游标未定义:" + tokenText(first));
    return record;
}

// fetch next from c [into @a, @b]
Tvalue_rec* ExpressionCompiler::compileFetch(Tstatement_rec* first) {
    Tvalue_rec* record = newRecord(OperatorCode::None);
    Tstatement_rec* from = first->expr_next;
    Tstatement_rec* name = from ? from->expr_next : nullptr;
    if (isIdentifier(first, "next") && isIdentifier(from, "from") && name &&
        name->token_kind == TokenKind::Identifier) {
        record->operands[0].variable = findCursor(name->text);
        if (!record->operands[0].variable) fail(name, "游标未定义:" + tokenText(name));
        if (isIdentifier(name->expr_next, "into")) bindIntoList(name->expr_next, first);
    }
    if (!record->operands[0].variable) fail(first, "游标未定义:" + tokenText(first));
    return record;
}

// Each variable goes in front of the argument list, so the list runs last first.
void ExpressionCompiler::bindIntoList(Tstatement_rec* into, Tstatement_rec* fetchWord) {
    for (Tstatement_rec* t = into->expr_next; t; t = t->expr_next) {
        if (t->token_kind == TokenKind::Comma) continue;
        if (t->token_kind != TokenKind::Identifier)
            fail(fetchWord, "fetch语法错误:" + tokenText(fetchWord));
        Tvar_rec* v = findVariableOnly(t->text);
        if (!v) v = findParameterOnly(t->text);
        if (!v) fail(t, "变量未定义:" + tokenText(t));
        Tsql_var* entry = NewSqlVar(m_program);
        entry->name = v->name;
        entry->variable = v;
        entry->next = m_node->arguments;
        m_node->arguments = entry;
    }
}

// Reduces the chain level by level, tightest first and left to right within a level, until
// one token carries the whole expression.
Tvalue_rec* ExpressionCompiler::compileChain(Tstatement_rec* first) {
    Tstatement_rec* start = first;
    Tvalue_rec* root = nullptr;
    for (int level : kOperatorLevels) {
        // Nothing before the last survivor can match this level any more, so the search goes
        // on from there; restarting at the chain's start made long expressions quadratic.
        Tstatement_rec* from = start;
        int found = level;
        while (Tstatement_rec* op = FindOperatorToken(from, found)) {
            from = isNotBeforeNot(op) ? reduceNotRun(op, start) : reduceOperator(op, start);
            root = from->compiled;
            found = level;
        }
    }
    // Two operands side by side, or a word left over.
    if (start->expr_next || (root && start->compiled != root))
        fail(start, "语法错误:" + TokenPosText(start));
    return root ? root : compileSingleToken(start);
}

Tstatement_rec* ExpressionCompiler::reduceOperator(Tstatement_rec* op, Tstatement_rec*& start) {
    const std::uint8_t code = op->token_kind;
    const bool unary = code == OperatorCode::Not;
    Tstatement_rec* left = unary ? nullptr : op->expr_prior;
    Tstatement_rec* right = op->expr_next;
    if (!unary && !left) fail(op, "左边缺少运算值:" + TokenPosText(op));
    if (!right) fail(op, "右边缺少运算值:" + TokenPosText(op));
    Tstatement_rec* upper = nullptr;
    if (code == OperatorCode::Between) {
        Tstatement_rec* andWord = right->expr_next;
        upper = andWord ? andWord->expr_next : nullptr;
        // The upper bound may not close its group: (@x between 1 and 10) is refused.
        if (!andWord || andWord->token_kind != OperatorCode::And || !upper || !upper->next)
            fail(op, "between语法错误:" + TokenPosText(op));
    }
    if (code != OperatorCode::Comma) {
        if (left) classifyTypeWord(left);
        classifyTypeWord(right);
    }
    Tvalue_rec* record = newRecord(code);
    if (left) fillOperand(record->operands[0], left);
    fillOperand(record->operands[1], right);
    if (upper) fillOperand(record->operands[2], upper);
    // The last operand token stands for the whole sub-expression from now on.
    Tstatement_rec* replaced = unary ? op : left;
    Tstatement_rec* survivor = upper ? upper : right;
    survivor->expr_prior = replaced->expr_prior;
    if (replaced->expr_prior) replaced->expr_prior->expr_next = survivor;
    if (replaced == start) start = survivor;
    survivor->compiled = record;
    return survivor;
}

// not not @a: the innermost "not" is reduced first, so each one finds an operand on its right.
Tstatement_rec* ExpressionCompiler::reduceNotRun(Tstatement_rec* first, Tstatement_rec*& start) {
    Tstatement_rec* op = first;
    while (isNotBeforeNot(op)) op = op->expr_next;
    for (;;) {
        Tstatement_rec* outer = op->expr_prior;
        Tstatement_rec* survivor = reduceOperator(op, start);
        if (op == first) return survivor;
        op = outer;
    }
}

// An expression without operators: a call or group is its own record; a variable, literal,
// type word or placeholder gets a record with the token's kind as operator.
Tvalue_rec* ExpressionCompiler::compileSingleToken(Tstatement_rec* token) {
    classifyTypeWord(token);
    Toperand operand;
    fillOperand(operand, token);
    if (operand.subtree) return operand.subtree;
    Tvalue_rec* record = newRecord(token->token_kind);
    record->operands[0] = std::move(operand);
    return record;
}

// A type or datepart word that names a function or procedure is a call: char(65).
void ExpressionCompiler::classifyTypeWord(Tstatement_rec* token) {
    if (token->token_kind != TokenKind::TypeWord || !m_context.callees) return;
    const int callee = m_context.callees->ClassifyCallee(token->text);
    if (callee == 1)
        token->token_kind = TokenKind::Call;
    else if (callee == 2)
        token->token_kind = TokenKind::ProcedureCall;
}

void ExpressionCompiler::fillOperand(Toperand& operand, Tstatement_rec* token) {
    if (token->compiled) {
        operand.subtree = token->compiled;
    } else if (isPlaceholder(token)) {
        // The construct now belongs to the expression, not to the statement's children.
        operand.sub_select = token->sub_select;
        DetachChildNode(m_program, m_node, token->sub_select);
    } else {
        compileOperand(operand, token);
    }
}

Tvalue_rec* ExpressionCompiler::compileGroup(Tstatement_rec* owner) {
    return compileChain(owner->child);
}

// A call, procedure call, type word with a length, or parenthesised group.
Tvalue_rec* ExpressionCompiler::compileParenthesised(Tstatement_rec* token) {
    const std::uint8_t kind = token->token_kind;
    if (kind == TokenKind::Call || kind == TokenKind::ProcedureCall) {
        Tvalue_rec* record = newRecord(kind);
        record->call_name = token->text;
        if (token->child) record->operands[1].subtree = compileGroup(token);
        return record;
    }
    if (kind == TokenKind::TypeWord) {
        Tvalue_rec* record = newRecord(OperatorCode::TypeWord);
        ParseTypeName(token, false, newLiteral(record->operands[0]));
        return record;
    }
    if (kind == TokenKind::Group) {
        Tvalue_rec* record = newRecord(OperatorCode::Literal);
        record->operands[0].subtree = compileGroup(token);
        return record;
    }
    fail(token, "无效的字符:" + tokenText(token));
}

void ExpressionCompiler::compileOperand(Toperand& operand, Tstatement_rec* token) {
    const std::uint8_t kind = token->token_kind;
    if (!token->compiled &&
        (token->child || kind == TokenKind::Call || kind == TokenKind::ProcedureCall))
        token->compiled = compileParenthesised(token);
    if (token->compiled) {
        operand.subtree = token->compiled;
        return;
    }
    switch (kind) {
        case TokenKind::Identifier:
            operand.variable = findVariable(token->text);
            if (!operand.variable) fail(token, "变量未定义:" + tokenText(token));
            return;
        case TokenKind::TypeWord:
            if (IsTypeWord(token->text))
                ParseTypeName(token, false, newLiteral(operand));
            else
                newLiteral(operand) = *token;  // a datepart word, as the day of dateadd(day, ...)
            return;
        case TokenKind::Literal: {
            Tdata_rec& literal = newLiteral(operand);
            literal = *token;
            literal.next_element = nullptr;
            literal.variable = nullptr;
            return;
        }
        default:
            fail(token, "无效的字符:" + tokenText(token));
    }
}

}  // namespace

void ValidateNodes(Tuser_fun* program) { validateChain(program->first_node); }

Tvalue_rec* CompileExpression(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first,
                              Tstatement_rec* last, const BindContext& context) {
    (void)last;  // the tree check cut the chain there
    return ExpressionCompiler(program, node, context).compileNode(first);
}

void BindNodes(Tuser_fun* program, Tnode_rec* first, const BindContext& context) {
    for (Tnode_rec* node = first; node; node = node->next) {
        if (!isSqlKind(node->kind) && node->first_child)
            BindNodes(program, node->first_child, context);
        switch (node->kind) {
            case NodeKind::Header:
                DeclareParameters(program, node);
                break;
            case NodeKind::Declaration:
                DeclareVariables(program, node, context);
                break;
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
                if (context.sql) context.sql->PrepareNodeSql(program, node);
                break;
            case NodeKind::Exec:
                PrepareExecNode(program, node);  // a call, not SQL
                break;
            case NodeKind::Goto:
                FindLabel(program, node, program->first_node);
                if (!node->compiled && node->last_token)
                    RaiseRuntimeError(program->registry_entry, node,
                                      "未找到定义的标签:" + node->last_token->text + " 位置：" +
                                          TokenPosText(node->last_token),
                                      TokenPlace(program->registry_entry, node->last_token));
                break;
            default:
                break;
        }
        node->bound = 1;
    }
}
