// Exec statements at run time: the call of a program of this language, a built-in procedure or
// a database stored procedure, with the arguments PrepareExecNode read when binding.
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
#include "interpreter/runtime_error.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "platform/fb/field_def.h"
#include "platform/fb/stored_proc.h"

namespace {

// ---- database stored procedures ----

Tsql_var* argumentAt(Tsql_var* arguments, int ordinal) {
    // Linear search by ordinal; it returns null when the call has fewer arguments than the
    // procedure has parameters.
    for (Tsql_var* a = arguments; a; a = a->next)
        if (a->ordinal == ordinal) return a;
    return nullptr;
}

// Parameters of every direction need an argument: by "@" and the parameter's name when the
// call names its arguments, else by position.
void bindProcedureParameters(Tuser_fun* program, Tprc_rec& call) {
    // Every parameter must find an argument. By name, "@" is put before the parameter name and
    // matched without regard to ASCII case. By position, parameter i takes ordinal i, and surplus
    // arguments are not checked here.
    fb::Params& params = call.stored_proc->params();
    for (int i = 0; i < params.count(); ++i) {
        fb::Param& parameter = params[i];
        Tsql_var* argument = call.named_arguments
                                 ? FindArgument(program, "@" + parameter.name, call.argument_list)
                                 : argumentAt(call.argument_list, i);
        if (!argument) throw InterpreterError("参数未找到:" + parameter.name);
        // A variable argument passes the variable's value at the moment of the call; a literal
        // passes its own copied value.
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
        // The message is stored in LastSqlError before the error is raised again to
        // CallStoredProc.
        procedure.execProc();
    } catch (const UserError& e) {
        LastSqlError = e.what();
        throw;
    }
}

std::string withoutAt(const std::string& name) {
    // Strips one leading "@", so "@total" matches a parameter named total.
    return !name.empty() && name.front() == '@' ? name.substr(1) : name;
}

const fb::Param* outputParameter(Tprc_rec& call, const Tsql_var& argument) {
    fb::Params& params = call.stored_proc->params();
    // A named argument is looked up by name. A positional one uses its ordinal and gets null when
    // that ordinal falls outside the parameter range.
    if (call.named_arguments) return params.find(withoutAt(argument.name));
    if (argument.ordinal < 0 || argument.ordinal >= params.count()) return nullptr;
    return &params[argument.ordinal];
}

void readOutputArguments(Tprc_rec& call) {
    for (Tsql_var* a = call.argument_list; a; a = a->next) {
        if (!a->out_flag) continue;
        // "exec p 5 out" reaches this point: a literal was marked out but has no variable to
        // receive the value.
        if (!a->variable) throw InterpreterError("系统错误000021");
        const fb::Param* parameter = outputParameter(call, *a);
        if (!parameter)
            throw InterpreterError("返回参数未找到:" + a->name + "(" +
                                   std::to_string(a->ordinal) + ")");
        // The output value travels as text, and AssignText writes it into the argument's variable.
        AssignText(a->variable, parameter->value.toText());
    }
}

// ---- programs and built-in procedures ----

// A copy of the value the entry stands for; a variable is also the target of an out argument.
Tvar_rec* callArgument(Tuser_fun* program, Tvar_rec* previous, const Tsql_var& entry) {
    // out_target keeps the argument's variable so a callee's out parameter can write back to it.
    // The name is kept so the callee can bind by name.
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

// Builds the copies in list order, linking each new variable after the previous one.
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

void ExecProcedure(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call) RaiseProgramError(program, node, "系统错误:000018");
    // The call object is resolved on first use, which decides whether the call goes to the
    // database or to a program.
    if (!call->resolved) PrepareStoredProc(program, node);
    if (call->database_procedure)
        CallStoredProc(program, node);
    else
        CallUserProc(program, node);
}

void CallStoredProc(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call || !call->stored_proc) RaiseProgramError(program, node, "系统错误:000018");
    try {
        // The steps run in order: bind, execute, then read outputs. A failure in any step writes
        // the program header and line to the output, for example "p 第12行:", then the message, then
        // raises.
        bindProcedureParameters(program, *call);
        executeProcedure(*call->stored_proc);
        readOutputArguments(*call);
    } catch (const UserError& e) {
        WriteMessage(program, program->header_name + " 第" + std::to_string(node->line) + "行:");
        WriteMessage(program, e.what());
        RaiseProgramError(program, node, e.what(), e);
    }
}

void CallUserProc(Tuser_fun* program, Tnode_rec* node) {
    Tprc_rec* call = node->call_object;
    if (!call) RaiseProgramError(program, node, "系统错误:000018");
    Tfun_rec* entry = program->registry_entry;
    try {
        // The arguments are copied fresh at every call. The named flag tells the callee how to
        // bind them, and the null result discards any return value.
        CallRoutine(program, call->program_name, callArguments(program, call->argument_list),
                    call->named_arguments != 0, entry, GetConnection(program), nullptr);
    } catch (const UserError& e) {
        RaiseCallFailure(program, node, e);
    }
    // When the callee's debugging was closed, debugging of the caller's window ends too.
    if (CalleeDebugClosed && entry && entry->window && CurrentTraceHost)
        CurrentTraceHost->EndDebug(entry->window);
}
