// Exec statements: the argument list read into the call object when the program is bound, and
// the call itself, of a program of this language, a built-in procedure or a database procedure.
#include "interpreter/exec_statement.h"

#include <exception>
#include <string>

#include "foundation/globals.h"
#include "interpreter/assign.h"
#include "interpreter/calls.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"
#include "platform/fb/field_def.h"
#include "platform/fb/stored_proc.h"

namespace {

[[noreturn]] void failAt(Tuser_fun* program, const Tnode_rec* node, const std::string& text) {
    RaiseRuntimeError(program->registry_entry, node, text);
}

// ---- the argument list ----

bool isNumericLiteral(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Literal &&
           (t->type_code == TypeCode::Integer || t->type_code == TypeCode::Float);
}

bool isSign(const Tstatement_rec* t) {
    return t->token_kind == OperatorCode::Minus || t->token_kind == OperatorCode::Plus;
}

// The words that may follow an argument's value; a literal spelled alike is a value.
bool isWord(const Tstatement_rec* t, const char* first, const char* second) {
    return t->token_kind != TokenKind::Literal && (t->text == first || t->text == second);
}

void copyLiteral(const Tstatement_rec& literal, Tsql_var& entry) {
    static_cast<Tdata_rec&>(entry) = literal;
    entry.next_element = nullptr;
    entry.variable = nullptr;
}

// The lexer leaves the sign of a number as an operator of its own: -1 arrives as "-" and 1.
void negate(Tsql_var& entry) {
    entry.number_value = -entry.number_value;
    entry.text = "-" + entry.text;
}

// argument ::= [name "="] value [out | output | in | input]
// arguments ::= argument {"," argument}
class ArgumentListReader {
public:
    ArgumentListReader(Tuser_fun* program, Tnode_rec* node, Tprc_rec* call)
        : m_program(program), m_node(node), m_call(call) {}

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
        return !t || t == m_node->last_token ? nullptr : t->next;
    }
    static bool atEnd(const Tstatement_rec* t) {
        return !t || t->token_kind == TokenKind::Semicolon;
    }
    bool isNamed(const Tstatement_rec* t) const {
        const Tstatement_rec* equal = after(t);
        return t->token_kind == TokenKind::Identifier && equal &&
               equal->token_kind == OperatorCode::Equal;
    }

    [[noreturn]] void formatError(const Tstatement_rec* where) {
        failAt(m_program, m_node,
               "存储过程参数传入格式有误(" + m_call->program_name + ")," + TokenPosText(where));
    }

    Tsql_var* appendEntry() {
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
            if (m_positionalSeen) formatError(t);
            m_call->named_arguments = 1;
            entry->name = t->text;
            t = after(after(t));
        } else {
            if (m_call->named_arguments) formatError(t);
            m_positionalSeen = true;
        }
        t = readValue(t, entry);
        return readDirection(t, entry);
    }

    Tstatement_rec* readValue(Tstatement_rec* t, Tsql_var* entry) {
        if (atEnd(t)) formatError(t ? t : m_node->first_token);
        if (t->token_kind == TokenKind::Literal) {
            copyLiteral(*t, *entry);
            return after(t);
        }
        if (isSign(t) && isNumericLiteral(after(t))) {
            Tstatement_rec* number = after(t);
            copyLiteral(*number, *entry);
            if (t->token_kind == OperatorCode::Minus) negate(*entry);
            return after(number);
        }
        if (t->token_kind != TokenKind::Identifier) formatError(t);
        entry->variable = findVariable(t->text);
        if (!entry->variable)
            failAt(m_program, m_node, "变量未定义:" + t->text + " " + TokenPosText(t));
        entry->token_kind = TokenKind::Identifier;
        return after(t);
    }

    Tvar_rec* findVariable(const std::string& name) {
        if (Tvar_rec* p = FindVariable(m_program, name, m_program->parameters, false, nullptr))
            return p;
        return FindVariable(m_program, name, m_program->variables, false, nullptr);
    }

    Tstatement_rec* readDirection(Tstatement_rec* t, Tsql_var* entry) {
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

// ---- database stored procedures ----

DebugWindow* outputWindowOf(const Tuser_fun* program) {
    const Tfun_rec* entry = program->registry_entry;
    if (entry && entry->window) return entry->window;
    return OutputControl;
}

void writeMessage(const Tuser_fun* program, const std::string& text) {
    if (DebugWindow* window = outputWindowOf(program)) window->MessageText(text);
}

Tsql_var* argumentAt(Tsql_var* arguments, int ordinal) {
    for (Tsql_var* a = arguments; a; a = a->next)
        if (a->ordinal == ordinal) return a;
    return nullptr;
}

// Parameters of every direction need an argument: by "@" and the parameter's name when the
// call names its arguments, else by position.
void bindProcedureParameters(Tuser_fun* program, Tprc_rec& call) {
    fb::Params& params = call.stored_proc->params();
    for (int i = 0; i < params.count(); ++i) {
        fb::Param& parameter = params[i];
        Tsql_var* argument = call.named_arguments
                                 ? FindArgument(program, "@" + parameter.name, call.argument_list)
                                 : argumentAt(call.argument_list, i);
        if (!argument) throw InterpreterError("参数未找到:" + parameter.name);
        const Tdata_rec* value =
            argument->variable ? static_cast<const Tdata_rec*>(argument->variable) : argument;
        if (value->null_flag)
            parameter.setNull();
        else
            parameter.setValue(fb::Value::text(ValueToText(value)));
    }
}

void executeProcedure(fb::StoredProc& procedure) {
    try {
        procedure.execProc();
    } catch (const std::exception& e) {
        LastSqlError = e.what();
        throw;
    }
}

std::string withoutAt(const std::string& name) {
    return !name.empty() && name.front() == '@' ? name.substr(1) : name;
}

const fb::Param* outputParameter(Tprc_rec& call, const Tsql_var& argument) {
    fb::Params& params = call.stored_proc->params();
    if (call.named_arguments) return params.find(withoutAt(argument.name));
    if (argument.ordinal < 0 || argument.ordinal >= params.count()) return nullptr;
    return &params[argument.ordinal];
}

void readOutputArguments(Tprc_rec& call) {
    for (Tsql_var* a = call.argument_list; a; a = a->next) {
        if (!a->out_flag) continue;
        if (!a->variable) throw InterpreterError("系统错误000021");
        const fb::Param* parameter = outputParameter(call, *a);
        if (!parameter)
            throw InterpreterError("返回参数未找到:" + a->name + "(" +
                                   std::to_string(a->ordinal) + ")");
        AssignText(a->variable, parameter->value.toText());
    }
}

// ---- programs and built-in procedures ----

// A copy of the value the entry stands for; a variable is also the target of an out argument.
Tvar_rec* callArgument(Tuser_fun* program, Tvar_rec* previous, const Tsql_var& entry) {
    Tvar_rec* argument = NewVar(program, previous, false);
    const Tdata_rec& value =
        entry.variable ? static_cast<const Tdata_rec&>(*entry.variable) : entry;
    static_cast<Tdata_rec&>(*argument) = value;
    argument->next_element = nullptr;
    argument->variable = nullptr;
    argument->out_flag = entry.out_flag;
    argument->out_target = entry.variable;
    argument->name = entry.name;
    return argument;
}

Tvar_rec* callArguments(Tuser_fun* program, const Tsql_var* entries) {
    Tvar_rec* first = nullptr;
    Tvar_rec* last = nullptr;
    for (const Tsql_var* e = entries; e; e = e->next) {
        last = callArgument(program, last, *e);
        if (!first) first = last;
    }
    return first;
}

}  // namespace

void PrepareExecNode(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node ? node->call_object : nullptr;
    if (!call || !node->first_token || !node->first_token->next) return;
    // A node bound again reads its list afresh.
    FreeSqlVarChain(program, call->argument_list);
    call->argument_list = nullptr;
    call->named_arguments = 0;
    Tstatement_rec* procedure = node->first_token->next;
    if (SplitQualifiedName(procedure->text).object != call->program_name)
        failAt(program, node, "存储过程名称不一致!");
    ArgumentListReader(program, node, call).read(procedure);
}

void ExecProcedure(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call) failAt(program, node, "系统错误:000018");
    if (!call->resolved) PrepareStoredProc(program, node);
    if (call->database_procedure)
        CallStoredProc(program, node);
    else
        CallUserProc(program, node);
}

void CallStoredProc(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call || !call->stored_proc) failAt(program, node, "系统错误:000018");
    try {
        bindProcedureParameters(program, *call);
        executeProcedure(*call->stored_proc);
        readOutputArguments(*call);
    } catch (const std::exception& e) {
        writeMessage(program, program->header_name + " 第" + std::to_string(node->line) + "行:");
        writeMessage(program, e.what());
        failAt(program, node, e.what());
    }
}

void CallUserProc(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call) failAt(program, node, "系统错误:000018");
    Tfun_rec* entry = program->registry_entry;
    try {
        CallRoutine(program, call->program_name, callArguments(program, call->argument_list),
                    call->named_arguments != 0, entry, GetConnection(program), nullptr);
    } catch (const std::exception& e) {
        RaiseCallFailure(program, node, e);
    }
    if (CalleeDebugClosed && entry && entry->window && CurrentTraceHost)
        CurrentTraceHost->EndDebug(entry->window);
}
