// Table, view, index and constraint statements of programs. They go to the database as DDL
// commands; here their shape is checked and their words are edited in place, so that the text
// the SQL rewriter sends reads as Firebird's dialect instead of T-SQL's.
#include <string>
#include <string_view>

#include "foundation/text_procs.h"
#include "interpreter/parser.h"
#include "interpreter/parser_support.h"
#include "interpreter/qualified_name.h"
#include "interpreter/statement_objects.h"
#include "interpreter/token_list.h"

using parse::failAt;
using parse::isKeywordToken;
using parse::isSemicolon;

namespace {

// --- token tests ---

// Any token but a literal: the lexer makes a word an identifier, a call, a type word or a
// keyword depending on what follows it.
bool isWord(const Tstatement_rec* t, std::string_view word) {
    return t && t->token_kind != TokenKind::Literal && t->text == word;
}

bool isIdentifier(const Tstatement_rec* t, std::string_view word) {
    return t && t->token_kind == TokenKind::Identifier && t->text == word;
}

bool isIdentifierOrCall(const Tstatement_rec* t, std::string_view word) {
    return t && (t->token_kind == TokenKind::Identifier || t->token_kind == TokenKind::Call) &&
           t->text == word;
}

bool isComma(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Comma && t->text == ",";
}

bool isNullLiteral(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Literal && t->type_code == TypeCode::Null;
}

bool isNumberLiteral(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Literal &&
           (t->type_code == TypeCode::Integer || t->type_code == TypeCode::Float ||
            t->type_code == TypeCode::Numeric);
}

// Column names may be type or date-part words as well: d, day, date.
bool isColumnName(const Tstatement_rec* t) {
    return t && (t->token_kind == TokenKind::Identifier || t->token_kind == TokenKind::TypeWord);
}

// Where a clause outside parentheses stops: the statement's ";", or the keyword, label or
// procedure that begins the next statement, or a variable that begins an expression statement
// (storage options never hold variables, so that statement is not swallowed).
bool endsClause(const Tstatement_rec* t) {
    if (!t) return true;
    switch (t->token_kind) {
        case TokenKind::Semicolon:
        case TokenKind::Keyword:
        case TokenKind::Label:
        case TokenKind::ProcedureCall:
            return true;
        case TokenKind::Identifier:
            return t->text.starts_with('@');
        default:
            return false;
    }
}

bool startsConstraint(const Tstatement_rec* t) {
    if (isKeywordToken(t, "constraint") || isKeywordToken(t, "primary")) return true;
    return isIdentifierOrCall(t, "unique") || isIdentifierOrCall(t, "foreign") ||
           isIdentifierOrCall(t, "check");
}

bool isAlterClause(const Tstatement_rec* t) {
    return isKeywordToken(t, "add") || isKeywordToken(t, "alter") || isKeywordToken(t, "drop");
}

// --- edits ---

// Takes a word Firebird does not know out of the text sent, with its parenthesised part: an
// emptied call or group keeping its list would still write the parentheses.
void blankOut(Tuser_fun* program, Tstatement_rec* t) {
    t->text.clear();
    if (t->child) FreeTokenList(program, t->child);
    if (t->token_kind == TokenKind::Call || t->token_kind == TokenKind::Group)
        t->token_kind = TokenKind::Identifier;
}

// T-SQL type words Firebird spells otherwise; every other type word is sent as written.
std::string firebirdTypeWord(const std::string& word) {
    if (word == "smalldatetime" || word == "datetime") return "timestamp";
    if (word == "nchar") return "char";
    if (word == "nvarchar") return "varchar";
    if (word == "text" || word == "image") return "blob";
    if (word == "real") return "float";
    if (word == "decimal") return "numeric";
    return word;
}

// A qualified or bracketed name is sent as its last part.
void reduceToObjectName(Tstatement_rec* name) {
    CleanDdlWord(name);
    name->text = SplitQualifiedName(name->text).object;
}

[[noreturn]] void failConstraint(Tuser_fun* program, const Tnode_rec* node,
                                 const Tstatement_rec* at) {
    RaiseProgramError(program, node, "语法错误," + TokenPosText(at));
}

// The word after t must be there, else the failure names t itself.
const Tstatement_rec* orSelf(const Tstatement_rec* next, const Tstatement_rec* t) {
    return next ? next : t;
}

// --- create table and alter table ---

// The parse of one create or alter table statement. Column definitions and clauses fail
// without the node ("entry"), constraints with it.
class TableStatement {
public:
    TableStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* tableWord)
        : m_program(program), m_node(node), m_table(tableWord) {}

    Tstatement_rec* parseCreate(Tstatement_rec* name);
    Tstatement_rec* parseAlter(Tstatement_rec* name);

private:
    Tstatement_rec* readDefinitions(Tstatement_rec* item, bool addClause);
    Tstatement_rec* readDefinition(Tstatement_rec* item);
    Tstatement_rec* readColumn(Tstatement_rec* name, bool alterColumn);
    Tstatement_rec* readComputedBy(Tstatement_rec* computed);
    Tstatement_rec* readType(Tstatement_rec* type, const Tstatement_rec* name);
    Tstatement_rec* readColumnOptions(Tstatement_rec* last);
    Tstatement_rec* readDefault(Tstatement_rec* word);
    Tstatement_rec* moveNotNullAfter(Tstatement_rec* notWord, Tstatement_rec* value);
    Tstatement_rec* readClause(Tstatement_rec* keyword);
    Tstatement_rec* readDrop(Tstatement_rec* keyword);
    Tstatement_rec* readConstraintSwitch(Tstatement_rec* before, Tstatement_rec* keyword);
    Tstatement_rec* blankOptions(Tstatement_rec* last);
    Tstatement_rec* finish(Tstatement_rec* last);

    [[noreturn]] void failMisplaced(const Tstatement_rec* t) const {
        failAt(m_program, "参数申请错误,", t);
    }
    [[noreturn]] void failMissingType(const Tstatement_rec* t) const {
        RaiseProgramError(m_program, nullptr,
                          "参数类型语法错误,第" + std::to_string(t->line) + "行");
    }
    // A clause with nothing to add, alter or drop, or a computed column without "by".
    [[noreturn]] void failSyntax() const { failAt(m_program, "语法错误,", m_table); }

    Tuser_fun* m_program;
    Tnode_rec* m_node;
    Tstatement_rec* m_table;  // the word "table", where clause failures point
};

// create table name "(" definitions ")" { storage option }
Tstatement_rec* TableStatement::parseCreate(Tstatement_rec* name) {
    if (!name->child) failMisplaced(m_table);  // no column list
    readDefinitions(name->child, false);
    return finish(blankOptions(name));
}

// alter table name { option } ( clause { "," clause } | [check | nocheck] constraint ... )
Tstatement_rec* TableStatement::parseAlter(Tstatement_rec* name) {
    Tstatement_rec* last = blankOptions(name);
    Tstatement_rec* keyword = last->next;
    if (isKeywordToken(keyword, "constraint")) return readConstraintSwitch(last, keyword);
    // Nothing to add, alter or drop: the word before is taken for a column without a type.
    if (!isAlterClause(keyword)) failMissingType(orSelf(keyword, last));
    for (;;) {
        last = readClause(keyword);
        Tstatement_rec* after = last->next;
        if (!isComma(after)) {
            if (!endsClause(after)) failMisplaced(after);
            return finish(last);
        }
        keyword = after->next;
        if (!isAlterClause(keyword)) failMisplaced(orSelf(keyword, after));
    }
}

// definitions ::= definition { "," definition }. In a create table they fill the column list;
// after add they run up to the next clause or the end of the statement, and each further
// definition gets an "add" of its own, which Firebird requires and T-SQL leaves out.
Tstatement_rec* TableStatement::readDefinitions(Tstatement_rec* item, bool addClause) {
    for (;;) {
        Tstatement_rec* last = readDefinition(item);
        Tstatement_rec* after = last->next;
        // A key or named constraint right after a column is read as the next definition:
        // "a int primary key" then fails for the key's missing column list.
        if (isKeywordToken(after, "primary") || isKeywordToken(after, "constraint")) {
            item = after;
            continue;
        }
        if (!isComma(after)) {
            if (addClause ? !endsClause(after) : after != nullptr) failMisplaced(after);
            return last;
        }
        if (addClause && isAlterClause(after->next)) return last;
        item = after->next;
        if (!item || (addClause && endsClause(item) && !startsConstraint(item)))
            failMissingType(after);
        if (addClause) InsertTokenBefore(m_program, item, "add", false);
    }
}

// definition ::= constraint | column
Tstatement_rec* TableStatement::readDefinition(Tstatement_rec* item) {
    if (isComma(item)) failMissingType(item);
    if (startsConstraint(item))
        return ParseConstraints(m_program, m_node, item, isKeywordToken(item, "constraint"));
    return readColumn(item, false);
}

// column ::= name ( [as] type { option } | as "(" expression ")" | computed by "(" expression ")" )
// After alter [column] the type may be preceded by "type", Firebird's word, which is added
// where T-SQL leaves it out.
Tstatement_rec* TableStatement::readColumn(Tstatement_rec* name, bool alterColumn) {
    if (!isColumnName(name)) failMisplaced(name);
    CleanDdlWord(name);
    Tstatement_rec* type = name->next;
    const bool typeWritten = alterColumn && isIdentifier(type, "type") && type->next;
    if (typeWritten) type = type->next;
    if (type && type->token_kind == TokenKind::Comma && type->text == "as") {
        type->text.clear();  // "as" before a type word, as in a declaration
        type = type->next;
    }
    if (isIdentifier(type, "computed")) return readComputedBy(type);
    if (isWord(type, "as")) {
        type->text = "computed";  // T-SQL's computed column: name as (expression)
        return type;
    }
    Tstatement_rec* last = readType(type, name);
    if (alterColumn && !typeWritten) InsertTokenBefore(m_program, type, "type", false);
    return readColumnOptions(last);
}

// computed by "(" expression ")"; "computed (" reads as a call, which fails as a type.
Tstatement_rec* TableStatement::readComputedBy(Tstatement_rec* computed) {
    Tstatement_rec* by = computed->next;
    if (!isIdentifierOrCall(by, "by") || !by->child) failSyntax();
    return by;
}

Tstatement_rec* TableStatement::readType(Tstatement_rec* type, const Tstatement_rec* name) {
    if (!type || isComma(type) || type->token_kind == TokenKind::Semicolon ||
        type->token_kind == TokenKind::Keyword)
        failMissingType(orSelf(type, name));
    if (type->token_kind == TokenKind::Literal) failMisplaced(type);
    CleanDdlWord(type);
    Tdata_rec checked;
    ParseTypeName(type, false, checked);  // a word that is no type fails here
    type->text = firebirdTypeWord(type->text);
    return type;
}

// option ::= identity | not null | null | default value
// Firebird wants a default before not null, T-SQL takes both orders: a not null written first
// moves behind the default.
Tstatement_rec* TableStatement::readColumnOptions(Tstatement_rec* last) {
    Tstatement_rec* notNull = nullptr;
    for (;;) {
        Tstatement_rec* t = last->next;
        if (isIdentifierOrCall(t, "identity")) {
            UnlinkToken(m_program, t);  // with its (seed, increment)
        } else if (t && t->token_kind == OperatorCode::Not && isNullLiteral(t->next)) {
            notNull = t;
            last = t->next;
        } else if (isNullLiteral(t)) {
            t->text.clear();  // null is Firebird's default
            last = t;
        } else if (isIdentifier(t, "default")) {
            last = readDefault(t);
            if (notNull) last = moveNotNullAfter(notNull, last);
            notNull = nullptr;
        } else {
            return last;
        }
    }
}

// default ::= default ( literal | ("-" | "+") number )
Tstatement_rec* TableStatement::readDefault(Tstatement_rec* word) {
    Tstatement_rec* value = word->next;
    const bool sign = value && (value->token_kind == OperatorCode::Minus ||
                                value->token_kind == OperatorCode::Plus);
    if (sign && isNumberLiteral(value->next)) return value->next;
    if (!value || value->token_kind != TokenKind::Literal) failMisplaced(orSelf(value, word));
    return value;
}

Tstatement_rec* TableStatement::moveNotNullAfter(Tstatement_rec* notWord, Tstatement_rec* value) {
    notWord->text.clear();
    notWord->next->text.clear();
    Tstatement_rec* movedNot = InsertTokenAfter(m_program, value, "not", false);
    return InsertTokenAfter(m_program, movedNot, "null", false);
}

// clause ::= add [column] definitions | alter [column] column | drop ...
Tstatement_rec* TableStatement::readClause(Tstatement_rec* keyword) {
    if (keyword->text == "drop") return readDrop(keyword);
    Tstatement_rec* first = keyword->next;
    if (!first || (endsClause(first) && !startsConstraint(first))) failSyntax();
    const bool add = keyword->text == "add";
    if (isWord(first, "column") && first->next && !endsClause(first->next)) {
        if (add) blankOut(m_program, first);  // Firebird knows alter column, not add column
        first = first->next;
    }
    if (add) return readDefinitions(first, true);
    return readColumn(first, true);
}

// drop ::= drop [column] name | drop constraint name
Tstatement_rec* TableStatement::readDrop(Tstatement_rec* keyword) {
    Tstatement_rec* name = keyword->next;
    if (isKeywordToken(name, "constraint")) {
        name = name->next;
    } else if (isWord(name, "column") && name->next && !endsClause(name->next) &&
               !isComma(name->next)) {
        blankOut(m_program, name);  // Firebird drops a column by its name alone
        name = name->next;
    }
    if (endsClause(name) || isComma(name)) failSyntax();
    reduceToObjectName(name);
    return name;
}

// [check | nocheck] constraint ...: T-SQL switches constraints on and off, which Firebird
// cannot do; such a statement runs nothing. The words up to the end stay in its range.
Tstatement_rec* TableStatement::readConstraintSwitch(Tstatement_rec* before,
                                                     Tstatement_rec* keyword) {
    if (before != m_table->next && before->token_kind == TokenKind::Identifier &&
        before->text.empty())
        m_node->kind = NodeKind::AlterConstraint;
    Tstatement_rec* last = keyword;
    while (!endsClause(last->next)) last = last->next;
    return finish(last);
}

// Storage options after a create table's column list (on [primary]) and words between an
// alter table's name and its clause (with nocheck): Firebird has none of them.
Tstatement_rec* TableStatement::blankOptions(Tstatement_rec* last) {
    for (Tstatement_rec* t = last->next; !endsClause(t); t = t->next) {
        blankOut(m_program, t);
        last = t;
    }
    return last;
}

Tstatement_rec* TableStatement::finish(Tstatement_rec* last) {
    Tstatement_rec* end =
        isSemicolon(last->next) ? last->next : InsertTokenAfter(m_program, last, ";", true);
    m_node->last_token = end;
    return end;
}

// The table's name is sent as its last part. A "#" table of create table is made by the
// database's own procedure under its name without "#". An alter of one changes the shared
// table that stands for it: flagged temporary it would be created afresh instead, and DDL has
// no rows that the @@spid check could keep apart.
void nameTable(Tstatement_rec* name, Tcmd_rec* command, bool create) {
    reduceToObjectName(name);
    if (TakeLeft(name->text, 1) != "#") return;
    name->text = ReplaceAllNoCase("#", "", name->text);
    if (!create) return;
    command->temporary_create = 1;
    command->temporary_name = name->text;
    command->temporary_flag = 1;
}

// "top n [percent]" of a view's select is Firebird's "first n"; there is no percent.
void rewriteViewTop(Tstatement_rec* select) {
    Tstatement_rec* top = select->next;
    if (!isWord(top, "top")) return;
    top->text = "first";
    const Tstatement_rec* count = top->child ? top : top->next;  // top n, or top (n)
    Tstatement_rec* percent = count ? count->next : nullptr;
    if (isWord(percent, "percent")) percent->text.clear();
}

}  // namespace

void CleanDdlWord(Tstatement_rec* token) {
    if (!token) return;
    token->text = ReplaceAllNoCase("]", "", ReplaceAllNoCase("[", "", token->text));
    if (token->text == "asc" || token->text == "desc" || token->text == "clustered")
        token->text.clear();
}

// (create | alter) table name ...
Tstatement_rec* ParseTableStatement(Tuser_fun* program, Tnode_rec* node,
                                    Tstatement_rec* createOrAlter, fb::Connection* connection) {
    if (!createOrAlter) return nullptr;
    node->first_token = createOrAlter;
    Tstatement_rec* table = createOrAlter->next;
    Tstatement_rec* name = table->next;
    // A keyword or ";" there names no table: it begins what follows.
    if (!name || isSemicolon(name) || name->token_kind == TokenKind::Keyword)
        failAt(program, "table定义错误! 在 ", table);
    node->kind = NodeKind::Command;
    node->line = createOrAlter->line;
    Tcmd_rec* command = CreateCmdObject(program, node, connection);
    const bool create = createOrAlter->text == "create";
    nameTable(name, command, create);
    TableStatement statement(program, node, table);
    return create ? statement.parseCreate(name) : statement.parseAlter(name);
}

// constraint ::= [constraint name] ( primary key | unique ) index-columns { option }
//              | [constraint name] foreign key index-columns references table index-columns
//                [rule [rule]]
//              | [constraint name] check "(" condition ")"
Tstatement_rec* ParseConstraints(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                 bool named) {
    Tstatement_rec* word = token;
    if (named) {
        Tstatement_rec* name = token->next;
        if (endsClause(name) || isComma(name)) failConstraint(program, node, token);
        reduceToObjectName(name);
        word = name->next;
        if (!word) failConstraint(program, node, name);
    }
    const bool key = isKeywordToken(word, "primary") || isIdentifierOrCall(word, "unique");
    const bool reference = isIdentifierOrCall(word, "foreign");
    if (isIdentifierOrCall(word, "check")) {
        if (!word->child) failConstraint(program, node, word);
        return word;
    }
    if (!key && !reference) {
        // A named constraint must be one; an unnamed word is simply no constraint.
        if (named) failConstraint(program, node, word);
        return word;
    }
    Tstatement_rec* keyWord = word;
    if (word->text != "unique") {
        keyWord = word->next;
        if (!isIdentifierOrCall(keyWord, "key"))
            failConstraint(program, node, orSelf(keyWord, word));
    }
    Tstatement_rec* last = ParseIndexColumns(program, node, keyWord);
    if (key) {
        // Index options and storage clauses (with (...), on [primary]) up to the next ",".
        while (!endsClause(last->next) && !isComma(last->next)) {
            blankOut(program, last->next);
            last = last->next;
        }
        return last;
    }
    Tstatement_rec* references = last->next;
    if (!isIdentifier(references, "references"))
        failConstraint(program, node, orSelf(references, last));
    Tstatement_rec* table = references->next;
    if (endsClause(table) || isComma(table)) failConstraint(program, node, references);
    reduceToObjectName(table);
    last = ParseIndexColumns(program, node, table);
    last = ParseReferentialRule(program, node, last);
    return ParseReferentialRule(program, node, last);
}

// index-columns ::= [clustered | nonclustered] "(" name [asc | desc] { "," name [asc | desc] } ")"
Tstatement_rec* ParseIndexColumns(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token) {
    Tstatement_rec* owner = token;
    Tstatement_rec* clustering = token->next;
    if (isIdentifierOrCall(clustering, "clustered") ||
        isIdentifierOrCall(clustering, "nonclustered")) {
        clustering->text.clear();
        owner = clustering;
        if (clustering->next && clustering->next->token_kind == TokenKind::Group)
            owner = clustering->next;
    }
    if (!owner->child) failConstraint(program, node, owner);
    for (Tstatement_rec* column = owner->child;;) {
        if (!isColumnName(column)) failConstraint(program, node, column);
        CleanDdlWord(column);
        Tstatement_rec* after = column->next;
        if (isIdentifier(after, "asc") || isIdentifier(after, "desc")) {
            after->text.clear();
            after = after->next;
        }
        if (!after) return owner;
        if (!isComma(after)) failConstraint(program, node, after);
        column = after->next;
        if (!column) failConstraint(program, node, owner);
    }
}

// rule ::= on (delete | update) (cascade | set null | no action)
Tstatement_rec* ParseReferentialRule(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* current) {
    Tstatement_rec* on = current->next;
    if (endsClause(on) || isComma(on)) return current;
    if (!isIdentifier(on, "on") || !on->next) failConstraint(program, node, on);
    Tstatement_rec* event = on->next;
    if ((!isWord(event, "delete") && !isWord(event, "update")) || !event->next)
        failConstraint(program, node, event);
    Tstatement_rec* action = event->next;
    if (isIdentifier(action, "cascade")) return action;
    const bool set = isWord(action, "set");
    if ((!set && !isWord(action, "no")) || !action->next) failConstraint(program, node, action);
    Tstatement_rec* what = action->next;
    if (set ? !isNullLiteral(what) : !isIdentifier(what, "action"))
        failConstraint(program, node, what);
    return what;
}

// (create | alter) view name ["(" columns ")"] as select ...
Tstatement_rec* ParseViewStatement(Tuser_fun* program, Tnode_rec* node,
                                   Tstatement_rec* createOrAlter, fb::Connection* connection) {
    if (!createOrAlter) return nullptr;
    node->kind = NodeKind::Command;
    node->line = createOrAlter->line;
    node->first_token = createOrAlter;
    Tstatement_rec* view = createOrAlter->next;
    Tstatement_rec* name = view->next ? view->next : view;
    reduceToObjectName(name);
    Tstatement_rec* as = name->next;
    Tstatement_rec* select = as ? as->next : nullptr;
    if (!isKeywordToken(select, "select"))
        RaiseProgramError(program, node,
                          "视图语法错误," + TokenPosText(select ? select
                                                         : as   ? as
                                                                : name));
    rewriteViewTop(select);
    Tstatement_rec* result =
        ParseStatement(program, node, select->next, false, StatementContext::Data, connection, ";");
    if (!result)
        RaiseProgramError(program, node, "select语句缺少对应的结束语句," + TokenPosText(select));
    node->line = createOrAlter->line;  // the scan took the line of the select's first word
    node->last_token = result;
    CreateCmdObject(program, node, connection);
    return result;
}
