// The argument list of an exec statement, read into its call object when the program is bound.
#include "interpreter/exec_arguments.h"

#include <string>

#include "interpreter/error.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"

namespace {

// Tolerates null because after() returns null at the statement's end; only integer and float
// literals can take a sign.
bool isNumericLiteral(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Literal &&
           (t->type_code == TypeCode::Integer || t->type_code == TypeCode::Float);
}

// Expects a non-null token; readValue calls it only after its atEnd check.
bool isSign(const Tstatement_rec* t) {
    return t->token_kind == OperatorCode::Minus || t->token_kind == OperatorCode::Plus;
}

// The words that may follow an argument's value; a literal spelled alike is a value.
bool isWord(const Tstatement_rec* t, const char* first, const char* second) {
    return t->token_kind != TokenKind::Literal && (t->text == first || t->text == second);
}

void copyLiteral(const Tstatement_rec& literal, Tsql_var& entry) {
    // Copies only the data part of the token through the Tdata_rec base, then clears the list link
    // and variable link so the entry shares neither with the token.
    static_cast<Tdata_rec&>(entry) = literal;
    entry.next_element = nullptr;
    entry.variable = nullptr;
}

// The lexer leaves the sign of a number as an operator of its own: -1 arrives as "-" and 1.
void negate(Tsql_var& entry) {
    // Both the number and its text change, so they stay in step: "-" then 1 gives number_value -1
    // and text "-1".
    entry.number_value = -entry.number_value;
    entry.text = "-" + entry.text;
}

// argument ::= [name "="] value [out | output | in | input]
// arguments ::= argument {"," argument}
class ArgumentListReader {
public:
    ArgumentListReader(Tuser_fun* program, Tnode_rec* node, Tprc_rec* call)
        : m_program(program), m_node(node), m_call(call) {}

    // An empty list returns with no entries. Each argument must be followed by a comma or the end.
    // A comma with nothing after it is reported at the statement's first token. For example, "exec
    // p 1, 2" yields entries with ordinals 0 and 1.
    void read(Tstatement_rec* procedure) {
        Tstatement_rec* t = after(procedure);
        if (atEnd(t)) return;
        for (;;) {
            t = readArgument(t);
            if (atEnd(t)) return;
            if (t->token_kind != TokenKind::Comma || t->text != ",") formatError(t);
            t = after(t);
            if (atEnd(t)) formatError(m_node->first_token);
        }
    }

private:
    // The walk never leaves the statement's own tokens.
    Tstatement_rec* after(const Tstatement_rec* t) const {
        // Stops at the node's last token even though the token chain goes on into the next
        // statement.
        return !t || t == m_node->last_token ? nullptr : t->next;
    }
    static bool atEnd(const Tstatement_rec* t) {
        // A semicolon also ends the list, as does running out of tokens.
        return !t || t->token_kind == TokenKind::Semicolon;
    }
    bool isNamed(const Tstatement_rec* t) const {
        // Looks one token ahead: an identifier counts as a name only when an "=" operator follows
        // it.
        const Tstatement_rec* equal = after(t);
        return t->token_kind == TokenKind::Identifier && equal &&
               equal->token_kind == OperatorCode::Equal;
    }

    [[noreturn]] void formatError(const Tstatement_rec* where) {
        // The message names the called program and the token's position, and the place lets the
        // editor mark the offending token.
        RaiseRuntimeError(
            m_program->registry_entry, m_node,
            "存储过程参数传入格式有误(" + m_call->program_name + ")," + TokenPosText(where),
            TokenPlace(m_program->registry_entry, where));
    }

    Tsql_var* appendEntry() {
        // Ordinals count from 0 in list order, which the positional lookup at call time relies on.
        // The first entry becomes the call's argument_list, and later ones are linked after
        // m_last.
        Tsql_var* entry = NewSqlVar(m_program);
        entry->ordinal = m_ordinal++;
        if (m_last)
            m_last->next = entry;
        else
            m_call->argument_list = entry;
        m_last = entry;
        return entry;
    }

    // Once one argument is named all must be.
    Tstatement_rec* readArgument(Tstatement_rec* t) {
        Tsql_var* entry = appendEntry();
        if (isNamed(t)) {
            // In "exec p 1, @a = 2" the named @a fails, because a positional argument came first.
            if (m_positionalSeen) formatError(t);
            m_call->named_arguments = 1;
            entry->name = t->text;
            // Skips the name and the "=" to reach the value.
            t = after(after(t));
        } else {
            // In "exec p @a = 1, 2" the 2 fails, because named_arguments is already set.
            if (m_call->named_arguments) formatError(t);
            m_positionalSeen = true;
        }
        t = readValue(t, entry);
        return readDirection(t, entry);
    }

    Tstatement_rec* readValue(Tstatement_rec* t, Tsql_var* entry) {
        // A missing value, as in "exec p @a =" at the end, may leave t null, so the error falls
        // back to the first token.
        if (atEnd(t)) formatError(t ? t : m_node->first_token);
        if (t->token_kind == TokenKind::Literal) {
            copyLiteral(*t, *entry);
            return after(t);
        }
        // A sign folds into a following numeric literal to make one value; a sign before anything
        // else fails at the identifier check. A plus sign leaves the literal unchanged.
        if (isSign(t) && isNumericLiteral(after(t))) {
            Tstatement_rec* number = after(t);
            copyLiteral(*number, *entry);
            if (t->token_kind == OperatorCode::Minus) negate(*entry);
            return after(number);
        }
        if (t->token_kind != TokenKind::Identifier) formatError(t);
        // Parameters are searched before variables, so a parameter shadows a variable of the same
        // name.
        entry->variable = findVariable(t->text);
        if (!entry->variable)
            RaiseRuntimeError(m_program->registry_entry, m_node,
                              "变量未定义:" + t->text + " " + TokenPosText(t),
                              TokenPlace(m_program->registry_entry, t));
        // The Identifier kind marks the entry as standing for its variable, whose value is read at
        // call time rather than copied now.
        entry->token_kind = TokenKind::Identifier;
        return after(t);
    }

    Tvar_rec* findVariable(const std::string& name) {
        if (Tvar_rec* p = FindVariable(m_program, name, m_program->parameters, false, nullptr))
            return p;
        return FindVariable(m_program, name, m_program->variables, false, nullptr);
    }

    Tstatement_rec* readDirection(Tstatement_rec* t, Tsql_var* entry) {
        // The direction word is optional. "in" or "input" is consumed with no effect, and any
        // other token is left for read's comma check.
        if (atEnd(t)) return t;
        if (isWord(t, "out", "output")) {
            entry->out_flag = 1;
            return after(t);
        }
        if (isWord(t, "in", "input")) return after(t);
        return t;
    }

    Tuser_fun* m_program;
    Tnode_rec* m_node;
    Tprc_rec* m_call;
    Tsql_var* m_last = nullptr;
    int m_ordinal = 0;
    bool m_positionalSeen = false;
};

}  // namespace

void PrepareExecNode(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node ? node->call_object : nullptr;
    // With no call object, or no token after the exec word, there is nothing to read.
    if (!call || !node->first_token || !node->first_token->next) return;
    // A node bound again reads its list afresh.
    FreeSqlVarChain(program, call->argument_list);
    call->argument_list = nullptr;
    call->named_arguments = 0;
    Tstatement_rec* procedure = node->first_token->next;
    // Only the object part of a qualified name is compared, so a qualifier before it does not
    // affect the match.
    if (SplitQualifiedName(procedure->text).object != call->program_name)
        RaiseRuntimeError(program->registry_entry, node, "存储过程名称不一致!");
    ArgumentListReader(program, node, call).read(procedure);
}
