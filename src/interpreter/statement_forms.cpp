// The statement forms: if, case..of and when, while, select, the cursor statements,
// data-changing and DDL statements, exec, set, exists, and create/alter.
#include <cctype>

#include "foundation/text_procs.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser.h"
#include "interpreter/parser_support.h"
#include "interpreter/statement_objects.h"
#include "interpreter/token_list.h"
#include "platform/rtl/ascii_case.h"

using parse::failAt;
using parse::isKeywordToken;
using parse::isSemicolon;
using parse::newChildInFront;
using parse::newPart;

namespace {

// Parses one statement into a branch or loop part; the part's range ends at the result.
Tstatement_rec* parsePart(Tuser_fun* program, Tnode_rec* part, Tstatement_rec* first,
                          std::uint8_t context, fb::Connection* connection,
                          const std::string& terminator) {
    Tstatement_rec* result =
        ParseStatement(program, part, first, false, context, connection, terminator);
    if (result) part->last_token = result;
    return result;
}

// A condition's missing "then", "do" or "of" goes before whatever ended the condition.
Tstatement_rec* ensureWord(Tuser_fun* program, Tstatement_rec* result, const char* word) {
    if (isKeywordToken(result, word)) return result;
    return InsertTokenBefore(program, result, word, true);
}

// set datefirst <literal>, set <option> on|off
bool isSetOption(const Tstatement_rec* target, const Tstatement_rec* value) {
    if (value->token_kind == OperatorCode::Equal) return false;
    return (rtl::upperAscii(target->text) == "DATEFIRST" && value->token_kind == TokenKind::Literal) ||
           value->text == "on" || value->text == "off";
}

// condition [word]: the condition's part ends at its word ("then", "do"), put in where the
// user left it out.
Tstatement_rec* parseCondition(Tuser_fun* program, Tnode_rec* part, Tstatement_rec* keyword,
                               std::uint8_t context, const char* word, const char* missing,
                               fb::Connection* connection) {
    Tstatement_rec* end =
        ParseStatement(program, part, keyword->next, false, context, connection, word);
    if (!end) failAt(program, missing, keyword);
    end = ensureWord(program, end, word);
    part->last_token = end;
    return end;
}

// open, fetch, close, deallocate: keyword { word } ';' — the binder reads the words.
Tstatement_rec* parseCursorStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                                     std::uint8_t kind) {
    if (!keyword) return nullptr;
    node->kind = kind;
    node->line = keyword->line;
    node->first_token = keyword;
    Tstatement_rec* result =
        ParseStatement(program, node, keyword->next, false, StatementContext::Statement,
                       GetConnection(program), ";");
    if (!result) failAt(program, "select语句缺少对应的结束语句,", keyword);
    node->last_token = result;
    return result;
}

// insert ... [values ...] | insert ... select ...
Tstatement_rec* scanInsert(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* insert,
                           fb::Connection* connection) {
    Tstatement_rec* result = ScanExpressionStatement(program, node, insert->next, false,
                                                     StatementContext::Data, connection, "values");
    while (isSemicolon(result)) result = result->next;
    if (isKeywordToken(result, "values"))
        return ScanExpressionStatement(program, node, result->next, false, StatementContext::Data,
                                       connection, ";");
    if (isKeywordToken(result, "select"))
        return ScanExpressionStatement(program, node, result->next, false, StatementContext::Select,
                                       connection, ";");
    failAt(program, insert->text + "语句缺少对应的结束语句,", insert);
}

// drop table #name: the command creates and drops the temporary table through the database.
void markTemporaryDrop(const Tstatement_rec* drop, Tcmd_rec* command) {
    const Tstatement_rec* table = drop->next;
    if (!table || table->text != "table" || !table->next) return;
    const std::string& name = table->next->text;
    if (TakeLeft(name, 1) != "#") return;
    command->temporary_drop = 1;
    command->temporary_name = ReplaceAllNoCase("#", "", name);
    command->temporary_flag = 1;
}

}  // namespace

// if ::= if condition [then] [statement] [else statement]
Tstatement_rec* ParseIf(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                        fb::Connection* connection) {
    if (!token->next) return token;
    node->kind = NodeKind::If;
    node->first_token = token;
    Tbranch_rec* branch = NewBranch(program);
    node->branch = branch;
    branch->condition = newPart(program, node, token);

    Tstatement_rec* then = parseCondition(program, branch->condition, token,
                                          StatementContext::IfCondition, "then",
                                          "if主句缺少对应的then语句,", connection);
    if (!then->next) failAt(program, "then语法错误,", token);

    Tstatement_rec* last = then;
    if (!isKeywordToken(then->next, "else")) {
        branch->then_node = newPart(program, node, then->next);
        last = parsePart(program, branch->then_node, then->next, StatementContext::Statement,
                         connection, ";");
        if (!last) failAt(program, "then法错误,", token);
    }
    Tstatement_rec* elseWord = last->next;
    if (isKeywordToken(elseWord, "else")) {
        if (!elseWord->next) failAt(program, "else语法错误,", elseWord);
        branch->else_node = newPart(program, node, elseWord->next);
        last = parsePart(program, branch->else_node, elseWord->next, StatementContext::Statement,
                         connection, ";");
        if (!last) failAt(program, "else语法错误,", elseWord->next);
    }
    node->last_token = last;
    return last;
}

// while ::= while condition [do] statement
Tstatement_rec* ParseWhile(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                           fb::Connection* connection) {
    if (!token->next) return token;
    node->kind = NodeKind::While;
    node->first_token = token;
    Tloop_rec* loop = NewLoop(program);
    node->loop = loop;
    loop->condition = newPart(program, node, token);
    loop->body = newPart(program, node, nullptr);

    Tstatement_rec* doWord = parseCondition(program, loop->condition, token,
                                            StatementContext::WhileCondition, "do",
                                            "while主句缺少对应的do语句,", connection);
    if (!doWord->next) failAt(program, "while语法错误,", doWord);

    loop->body->first_token = doWord->next;
    loop->body->line = doWord->next->line;
    Tstatement_rec* result =
        parsePart(program, loop->body, doWord->next, StatementContext::Statement, connection, ";");
    if (!result) failAt(program, "while语法错误,", doWord);
    node->last_token = result;
    return result;
}

// case ::= case [selector [of]] when ... end — always inside an expression; the case node
// becomes a child of the statement node and "case" its placeholder.
Tstatement_rec* ParseCaseOf(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                            fb::Connection* connection) {
    // A case that ends the text has no when to parse.
    if (!token->next) failAt(program, "case主句缺少对应的when语句,", token);
    Tnode_rec* caseNode = newChildInFront(program, node, NodeKind::CaseOf);
    caseNode->line = token->line;
    caseNode->first_token = token;
    Tloop_rec* loop = NewLoop(program);
    caseNode->loop = loop;
    loop->condition = newPart(program, node, token);
    loop->body = newPart(program, node, nullptr);

    // A searched case has no selector: the "of" goes straight before its first when.
    Tstatement_rec* of = token->next;
    if (of->token_kind != TokenKind::Keyword)
        of = ParseStatement(program, loop->condition, of, false, StatementContext::CaseSelector,
                            connection, "of");
    if (!of) failAt(program, "case主句缺少对应的when语句,", token);
    of = ensureWord(program, of, "of");
    loop->condition->last_token = of;
    Tstatement_rec* when = of->next;
    if (!isKeywordToken(when, "when")) failAt(program, "case语法错误,", of);

    loop->body->first_token = when;
    loop->body->line = when->line;
    Tstatement_rec* result = ParseStatement(program, loop->body, when, false,
                                            StatementContext::CaseSelector, connection, ";");
    // A when that ends the text comes back unparsed.
    if (!result || result == when) failAt(program, "when语法错误,", when);
    loop->body->last_token = result;
    caseNode->last_token = result;

    loop->condition->first_token = token->next;
    caseNode->first_token = token->next;
    parse::makePlaceholder(token, caseNode, result->next);
    return result;
}

// when ::= when value then statement [when ... | else statement end | end]
Tstatement_rec* ParseWhen(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                          fb::Connection* connection) {
    if (!token->next) return token;
    node->kind = NodeKind::If;
    node->first_token = token;
    Tbranch_rec* branch = NewBranch(program);
    node->branch = branch;
    branch->condition = newPart(program, node, token);

    Tstatement_rec* then = ParseStatement(program, branch->condition, token->next, false,
                                          StatementContext::CaseSelector, connection, "then");
    if (!then) failAt(program, "when主句缺少对应的then语句,", token);
    branch->condition->last_token = then;
    // Unlike an if, a when may not leave out its then.
    if (!isKeywordToken(then, "then") || !then->next) failAt(program, "case语法错误,", token);

    branch->then_node = newPart(program, node, then);
    Tstatement_rec* result = parsePart(program, branch->then_node, then->next,
                                       StatementContext::Statement, connection, ";");
    if (!result) failAt(program, "case法错误,", token);

    Tstatement_rec* after = result->next;
    if (isKeywordToken(after, "when")) {
        branch->else_node = newPart(program, node, after);
        result = parsePart(program, branch->else_node, after, StatementContext::CaseSelector,
                           connection, ";");
        if (!result || result == after) failAt(program, "case语法错误,", after);
    } else if (isKeywordToken(after, "else")) {
        branch->else_node = newPart(program, node, after);
        result = parsePart(program, branch->else_node, after->next, StatementContext::CaseSelector,
                           connection, "end");
        if (!isKeywordToken(result, "end")) failAt(program, "case 之 else语法错误,", after);
    } else if (isKeywordToken(after, "end")) {
        result = after;  // the case owns its end, so it never closes an enclosing block
    } else if (after) {
        failAt(program, "case语法错误,", after);
    }
    node->last_token = result;
    return result;
}

// select ::= select ... ';' — in parentheses a value: a child node with a placeholder.
Tstatement_rec* ParseSelect(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token, bool nested,
                            fb::Connection* connection) {
    if (!token) return nullptr;
    Tnode_rec* select = nested ? newChildInFront(program, node, NodeKind::Select) : node;
    select->kind = NodeKind::Select;
    select->line = token->line;
    select->first_token = token;
    Tstatement_rec* result = ParseStatement(program, select, token->next, false,
                                            StatementContext::Select, connection, ";");
    if (!result) failAt(program, "select语句缺少对应的结束语句,", token);
    CreateSqlObject(program, select, connection);
    select->last_token = result;
    select->select_object->value_flag = nested ? 1 : 0;
    if (nested) {
        Tstatement_rec* placeholder = InsertTokenBefore(program, token, "", true);
        token->expr_prior = nullptr;
        parse::makePlaceholder(placeholder, select, result->next);
    }
    return result;
}

Tstatement_rec* ParseOpen(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token) {
    return parseCursorStatement(program, node, token, NodeKind::Open);
}

Tstatement_rec* ParseFetch(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token) {
    return parseCursorStatement(program, node, token, NodeKind::Fetch);
}

Tstatement_rec* ParseClose(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token) {
    return parseCursorStatement(program, node, token, NodeKind::Close);
}

Tstatement_rec* ParseDeallocate(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token) {
    return parseCursorStatement(program, node, token, NodeKind::Deallocate);
}

// update <table> set ... | insert ... | delete, drop, exec(...), create, alter ...
Tstatement_rec* ParseDataStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                   fb::Connection* connection) {
    if (!token) return nullptr;
    node->kind = NodeKind::Command;
    node->line = token->line;
    node->first_token = token;
    const std::string& keyword = token->text;
    Tstatement_rec* result;
    if (keyword == "update") {
        Tstatement_rec* set = token->next ? token->next->next : nullptr;
        if (!isKeywordToken(set, "set")) failAt(program, keyword + "语句缺少set,", token);
        result = ScanExpressionStatement(program, node, set->next, false, StatementContext::Data,
                                         connection, ";");
    } else if (keyword == "insert") {
        result = scanInsert(program, node, token, connection);
    } else {
        result = ScanExpressionStatement(program, node, token->next, false, StatementContext::Data,
                                         connection, ";");
    }
    if (!result) failAt(program, keyword + "语句缺少对应的结束语句,", token);
    node->last_token = result;
    Tcmd_rec* command = CreateCmdObject(program, node, connection);
    if (keyword == "drop") markTemporaryDrop(token, command);
    return result;
}

// exec ::= exec name [arguments]
Tstatement_rec* ParseExec(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                          fb::Connection* connection) {
    if (!token) return nullptr;
    node->kind = NodeKind::Exec;
    node->line = token->line;
    node->first_token = token;
    Tstatement_rec* name = token->next;
    if (!name) failAt(program, token->text + "语句缺少对应的结束语句,", token);
    Tstatement_rec* after = name->next;
    Tstatement_rec* result;
    if (!after) {
        // Without arguments the name ends the statement; complete its ";" as the scan does.
        node->last_token = name;
        result = InsertTokenAfter(program, name, ";", true);
    } else if (after->token_kind == TokenKind::Keyword || after->token_kind == TokenKind::Label ||
               isSemicolon(after)) {
        node->last_token = name;
        result = isSemicolon(after) ? after : InsertTokenBefore(program, after, ";", true);
    } else {
        result = ParseStatement(program, node, after, false, StatementContext::ExecArguments,
                                connection, ";");
        if (!result) failAt(program, name->text + "语句缺少对应的结束语句,", name);
        node->last_token = result;
    }
    CreatePrcObject(program, node, connection);
    return result;
}

// set ::= set variable '=' expression | set option (on | off | literal)
Tstatement_rec* ParseSet(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                         fb::Connection* connection) {
    Tstatement_rec* target = token->next;
    node->first_token = target;
    node->kind = NodeKind::Expression;
    Tstatement_rec* op = target ? target->next : nullptr;
    // An option is complete with its value (set nocount on may end the text); an assignment
    // needs a value after its "=".
    const bool option = op && isSetOption(target, op);
    if (!op || (!op->next && !option)) failAt(program, "赋值语法错误,", token);
    if (op->token_kind == OperatorCode::Equal) {
        if (target->token_kind != TokenKind::Identifier)
            failAt(program, "不能对非变量赋值操作,", target);
    } else {
        if (!option) failAt(program, "赋值语法错误,", op);
        node->kind = NodeKind::SetOption;
    }
    // The expression compiler finds the assignment as the loosest operator but ",".
    op->token_kind = OperatorCode::Assign;
    Tstatement_rec* result =
        ParseStatement(program, node, target, false, StatementContext::Statement, connection, ";");
    if (!result) failAt(program, "赋值语法错误,", token);
    node->last_token = result;
    return result;
}

// exists ::= exists '(' select ... ')' — a child node with "exists" as its placeholder.
Tstatement_rec* ParseExists(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                            fb::Connection* connection) {
    if (!token) return nullptr;
    Tnode_rec* exists = newChildInFront(program, node, NodeKind::Exists);
    exists->first_token = token;
    Tstatement_rec* group = token->next;
    if (!group || group->token_kind != TokenKind::Group || !isKeywordToken(group->child, "select"))
        failAt(program, "exists语句错误,", group ? group : token);
    exists->last_token = group;

    Tstatement_rec* selectWord = group->child;
    Tnode_rec* select = newChildInFront(program, exists, NodeKind::Select);
    select->first_token = selectWord;
    select->line = selectWord->line;
    Tstatement_rec* result = ParseStatement(program, select, selectWord->next, false,
                                            StatementContext::Select, connection, ";");
    if (!result) failAt(program, "select语句缺少对应的结束语句,", group);
    select->last_token = result;
    CreateSqlObject(program, select, connection);
    select->select_object->value_flag = 1;
    parse::makePlaceholder(token, exists, group->next);
    return group;
}

// create | alter: procedure and function headers; table and view statements are checked and
// edited into Firebird's dialect; everything else goes to the database as written.
Tstatement_rec* ParseCreateAlter(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                 fb::Connection* connection) {
    const Tstatement_rec* what = token->next;
    const bool word = what && what->token_kind != TokenKind::Literal;
    if (word && (what->text == "procedure" || what->text == "function"))
        return ParseHeader(program, node, token, connection);
    if (word && what->text == "table") return ParseTableStatement(program, node, token, connection);
    if (word && what->text == "view") return ParseViewStatement(program, node, token, connection);
    // Indexes, triggers, generators and the rest; with nothing after the keyword this fails
    // with the command's own message instead of leaving a node without tokens.
    return ParseDataStatement(program, node, token, connection);
}
