// Statement parser frame: the top-level loop, the dispatcher by leading keyword, the scan that
// finds where an expression statement ends, and begin..end blocks.
#include "interpreter/parser.h"

#include <exception>

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser_support.h"
#include "interpreter/run_stack.h"
#include "interpreter/token_list.h"

using parse::failAt;
using parse::isKeywordToken;
using parse::isSemicolon;

std::uint8_t ParseKind = ProgramKind::PlainText;

namespace {

// Every recursion of the parse passes through ParseStatement. Deeper nesting than this would
// risk the stack here and in the phases that walk the tree after us.
constexpr int kMaxNesting = 1000;
int g_nesting = 0;

class NestingGuard {
public:
    NestingGuard(Tuser_fun* program, const Tstatement_rec* token) {
        CheckStackRoom();  // a called program compiled deep inside its callers' run
        if (g_nesting >= kMaxNesting) failAt(program, "语法分析错误,嵌套层次过深:", token);
        ++g_nesting;
    }
    ~NestingGuard() { --g_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// A one-word statement (go, break, continue): its range is the keyword alone.
Tstatement_rec* parseOneWord(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                             std::uint8_t kind) {
    node->kind = kind;
    node->first_token = keyword;
    node->last_token = keyword;
    return InsertTokenAfter(program, keyword, ";", true);
}

// use <database> and goto <label>: exactly one word follows the keyword.
Tstatement_rec* parseKeywordAndWord(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                                    std::uint8_t kind, const char* message) {
    node->kind = kind;
    node->first_token = keyword;
    if (!keyword->next) RaiseProgramError(program, node, message + TokenPosText(keyword));
    node->last_token = keyword->next;
    return InsertTokenAfter(program, keyword->next, ";", true);
}

// return | exit [value]: only a function's return takes a value.
Tstatement_rec* parseReturn(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                            fb::Connection* connection) {
    node->kind = NodeKind::Return;
    node->first_token = keyword;
    node->last_token = keyword;
    if (ParseKind != ProgramKind::Function) return InsertTokenAfter(program, keyword, ";", true);
    Tstatement_rec* result = ParseStatement(program, node, keyword->next, false,
                                            StatementContext::Statement, connection, ";");
    if (result) node->last_token = result;
    return result;
}

// Keywords that begin a statement only outside parentheses.
Tstatement_rec* parseTopKeyword(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                fb::Connection* connection, bool& handled) {
    handled = true;
    const std::string& word = token->text;
    if (word == "go") return parseOneWord(program, node, token, NodeKind::Go);
    if (word == "use")
        return parseKeywordAndWord(program, node, token, NodeKind::Use, "use语法错误:");
    if (word == "goto")
        return parseKeywordAndWord(program, node, token, NodeKind::Goto, "goto语法错误:");
    if (word == "break") return parseOneWord(program, node, token, NodeKind::Break);
    if (word == "continue") return parseOneWord(program, node, token, NodeKind::Continue);
    if (word == "return" || word == "exit") return parseReturn(program, node, token, connection);
    if (word == "update" || word == "delete" || word == "insert" || word == "drop")
        return ParseDataStatement(program, node, token, connection);
    if (word == "exec") {
        // exec(...) and exec name(...) go to the database as a command.
        if (token->child || (token->next && token->next->child))
            return ParseDataStatement(program, node, token, connection);
        return ParseExec(program, node, token, connection);
    }
    if (word == "open") return ParseOpen(program, node, token);
    if (word == "fetch") return ParseFetch(program, node, token);
    if (word == "close") return ParseClose(program, node, token);
    if (word == "deallocate") return ParseDeallocate(program, node, token);
    if (word == "begin") return ParseBlock(program, node, token, connection);
    if (word == "while") return ParseWhile(program, node, token, connection);
    if (word == "var" || word == "declare")
        return ParseDeclarations(program, node, token, connection);
    if (word == "set") return ParseSet(program, node, token, connection);
    if (word == "create" || word == "alter")
        return ParseCreateAlter(program, node, token, connection);
    handled = false;
    return nullptr;
}

// A label outside SQL: <word> ":" gives its own statement.
Tstatement_rec* parseLabel(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* label) {
    node->kind = NodeKind::Label;
    node->first_token = label;
    Tstatement_rec* colon = label->next;
    if (!colon || colon->token_kind != OperatorCode::Colon) colon = label;
    node->last_token = colon;
    return InsertTokenAfter(program, colon, ";", true);
}

// select becomes a plain word after union (also union all / union distinct), so a union of
// selects stays one statement.
bool followsUnion(const Tstatement_rec* select) {
    const Tstatement_rec* before = select->prior;
    if (!before || before->token_kind != TokenKind::Identifier) return false;
    if (before->text == "union") return true;
    if (before->text != "all" && before->text != "distinct") return false;
    const Tstatement_rec* union_ = before->prior;
    return union_ && union_->token_kind == TokenKind::Identifier && union_->text == "union";
}

// Keywords and procedure names that are only words where they stand. A label is a word in SQL
// only inside parentheses: outside them it ends the statement, so a label after a select or an
// exec with arguments still marks the next statement.
void reclassify(Tstatement_rec* token, bool nested, std::uint8_t context) {
    const bool sql = parse::isSqlContext(context);
    if (sql && nested && token->token_kind == TokenKind::Label) {
        token->token_kind = TokenKind::Identifier;
        return;
    }
    const bool execCall = token->token_kind == TokenKind::ProcedureCall && token->text == "exec";
    if (token->token_kind == TokenKind::Keyword || execCall) {
        const bool select = token->text == "select";
        const bool exists = token->text == "exists";
        if ((nested && (select || exists)) || (sql && exists) ||
            (sql && select && followsUnion(token)))
            token->token_kind = TokenKind::Identifier;
    } else if (sql && token->token_kind == TokenKind::ProcedureCall) {
        // An exec's arguments are values: a procedure call after them starts the next
        // statement instead of being read as one more argument.
        const bool execArguments = context == StatementContext::ExecArguments && !nested;
        if (!execArguments) token->token_kind = TokenKind::Identifier;
    }
}

// A parenthesised group holds at most one statement, optionally closed by end and ";".
void parseGroup(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* owner, std::uint8_t context,
                fb::Connection* connection) {
    Tstatement_rec* rest =
        ParseStatement(program, node, owner->child, true, context, connection, ";");
    if (isKeywordToken(rest, "end")) rest = rest->next;
    if (isSemicolon(rest)) rest = rest->next;
    if (rest) RaiseProgramError(program, node, "语法分析错误:000016," + TokenPosText(owner));
}

bool endsStatement(const Tstatement_rec* token, const Tnode_rec* node) {
    switch (token->token_kind) {
        case TokenKind::ProcedureCall:
            return token != node->first_token;
        case TokenKind::Semicolon:
        case TokenKind::Keyword:
        case TokenKind::Label:
            return true;
        default:
            return false;
    }
}

// Words that the user may leave out: inserted where the condition or selector ends.
bool insertsTerminator(std::uint8_t context, const std::string& terminator) {
    return (context == StatementContext::IfCondition && terminator == "then") ||
           (context == StatementContext::CaseSelector && terminator == "of") ||
           (context == StatementContext::WhileCondition && terminator == "do");
}

}  // namespace

// statement ::= label ':' | keyword-statement | expression-statement
Tstatement_rec* ParseStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                               bool nested, std::uint8_t context, fb::Connection* connection,
                               const std::string& terminator) {
    while (isSemicolon(token)) token = token->next;
    if (!token) return nullptr;
    NestingGuard guard(program, token);
    if (!nested) node->line = token->line;

    if (token->token_kind == TokenKind::Label && !parse::isSqlContext(context))
        return parseLabel(program, node, token);
    if (token->token_kind != TokenKind::Keyword)
        return ScanExpressionStatement(program, node, token, nested, context, connection,
                                       terminator);
    const std::string& word = token->text;
    if (word == "exists") {
        if (context == StatementContext::ExistsOperand)
            return ParseExists(program, node, token, connection);
        return ScanExpressionStatement(program, node, token, nested, context, connection,
                                       terminator);
    }
    if (word == "select") return ParseSelect(program, node, token, nested, connection);
    if (word == "case")
        return ScanExpressionStatement(program, node, token, nested, context, connection,
                                       terminator);
    // At the head of a parenthesised group the node is the enclosing statement's: a statement
    // form there would take that node over with a range that starts inside the group.
    if (!nested) {
        bool handled = false;
        Tstatement_rec* result = parseTopKeyword(program, node, token, connection, handled);
        if (handled) return result;
        if (word == "if") return ParseIf(program, node, token, connection);
        if (word == "when") return ParseWhen(program, node, token, connection);
    }
    RaiseProgramError(program, node, "语法分析错误,关键字未解析:" + TokenPosText(token));
}

// Walks from the token to where the expression (statement) ends. Groups are parsed as nested
// statements; case and exists become child nodes with a placeholder token.
Tstatement_rec* ScanExpressionStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                        bool nested, std::uint8_t context,
                                        fb::Connection* connection, const std::string& terminator) {
    if (!token) return nullptr;
    while (isSemicolon(token) && token->next) token = token->next;
    if (!nested) {
        node->line = token->line;
        if (!node->first_token) node->first_token = token;
    }
    Tstatement_rec* t = token;
    Tstatement_rec* stop = nullptr;  // the walk ended before this token
    Tstatement_rec* last = nullptr;  // the last token walked over
    // The token that precedes the walk's position along the expression chain: a placeholder
    // skips the tokens of its construct, which stay in the source order.
    Tstatement_rec* exprLast = nullptr;
    bool constructDone = false;   // t follows a case or exists already parsed
    bool skippedByChain = false;  // t is the group of an exists
    while (t) {
        if (!constructDone) {
            reclassify(t, nested, context);
            if (isKeywordToken(t, "case")) {
                Tstatement_rec* end = ParseCaseOf(program, node, t, connection);
                last = end;
                exprLast = t;
                t = end ? end->next : nullptr;
                constructDone = true;
                continue;
            }
            if (isKeywordToken(t, "exists")) {
                // The statement keeps the line it starts on, wherever the exists stands.
                const std::int32_t line = node->line;
                ParseStatement(program, node, t, nested, StatementContext::ExistsOperand,
                               connection, ";");
                node->line = line;
                last = t;
                exprLast = t;
                t = t->next;
                constructDone = true;
                skippedByChain = true;
                continue;
            }
        }
        // A token that begins the next statement keeps its group for that statement: parsed
        // here, a sub-select in it would become a child of this statement.
        if (!terminator.empty() && t->text == terminator && t->token_kind != TokenKind::Literal) {
            if (!constructDone && t->child) parseGroup(program, node, t, context, connection);
            return t;
        }
        if (endsStatement(t, node)) {
            stop = t;
            break;
        }
        if (!constructDone && t->child) parseGroup(program, node, t, context, connection);
        last = t;
        if (!skippedByChain) exprLast = t;
        constructDone = false;
        skippedByChain = false;
        t = t->next;
    }
    if (nested) return stop;

    Tstatement_rec* result;
    if (stop) {
        if (insertsTerminator(context, terminator))
            result = InsertTokenBefore(program, stop, terminator, true);
        else if (isSemicolon(stop))
            result = stop;
        else
            result = InsertTokenBefore(program, stop, ";", true);
    } else {
        // The tokens ran out: the missing word goes after the last one, so the expression
        // keeps all of its tokens.
        result = InsertTokenAfter(program, last,
                                  insertsTerminator(context, terminator) ? terminator : ";", true);
        if (exprLast && exprLast != last) {
            exprLast->expr_next = result;
            result->expr_prior = exprLast;
        }
    }
    node->last_token = result;
    return result;
}

// block ::= begin statement { [';'] statement } end
Tstatement_rec* ParseBlock(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* begin,
                           fb::Connection* connection) {
    if (!begin || !begin->next) return begin;
    node->kind = NodeKind::Block;
    node->line = begin->line;
    node->first_token = nullptr;
    Tnode_rec* previous = nullptr;
    // A statement's range starts at its own first token, also after "begin;".
    Tstatement_rec* first = begin->next;
    while (isSemicolon(first) && first->next) first = first->next;
    for (Tstatement_rec* token = first;;) {
        Tnode_rec* child = NewNode(program, NodeKind::Expression);
        child->parent = node;
        (previous ? previous->next : node->first_child) = child;
        previous = child;
        child->first_token = token;
        child->line = token->line;
        Tstatement_rec* result = ParseStatement(program, child, token, false,
                                                StatementContext::Statement, connection, "end");
        if (!result)
            RaiseProgramError(program, nullptr,
                              "begin主句缺少对应的end语句," + TokenPosText(token));
        child->last_token = result;
        if (isKeywordToken(result, "end")) return InsertTokenAfter(program, result, ";", true);
        if (!isSemicolon(result))
            throw InterpreterError("begin主句缺少对应的end语句," + TokenPosText(token));
        Tstatement_rec* next = result;
        while (isSemicolon(next)) next = next->next;
        if (isKeywordToken(next, "end")) return InsertTokenAfter(program, next, ";", true);
        if (!next)
            RaiseProgramError(program, nullptr,
                              "begin主句缺少对应的end语句," + TokenPosText(token));
        token = next;
    }
}

// program ::= { statement [';'] }
void ParseProgram(Tuser_fun* program) {
    program->error_text.clear();
    program->first_node = nullptr;
    ParseKind = ProgramKind::PlainText;
    g_nesting = 0;
    Tstatement_rec* token = program->tokens ? program->tokens->next : nullptr;
    while (isSemicolon(token)) token = token->next;
    if (!token) {
        // Nothing to run: the text is a plain script, whatever an earlier compile made it.
        program->program_kind = ProgramKind::PlainText;
        return;
    }
    try {
        fb::Connection* connection = GetConnection(program);
        Tnode_rec* previous = nullptr;
        while (token) {
            Tnode_rec* node = NewNode(program, NodeKind::Expression);
            node->line = token->line;
            (previous ? previous->next : program->first_node) = node;
            previous = node;
            Tstatement_rec* result = ParseStatement(program, node, token, false,
                                                    StatementContext::Statement, connection, "");
            if (isKeywordToken(result, "end")) result = result->next;
            while (isSemicolon(result)) result = result->next;
            if (result == token) RaiseProgramError(program, nullptr, "分析错误,分析遗漏导致循环!");
            token = result;
        }
        program->program_kind = ParseKind;
        ParseKind = ProgramKind::PlainText;
    } catch (const UserError& e) {
        ParseKind = ProgramKind::PlainText;
        program->error_text = e.what();
        throw InterpreterError(program->error_text, PlaceOf(e));
    } catch (...) {
        ParseKind = ProgramKind::PlainText;
        throw;
    }
}
