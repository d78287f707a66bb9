// The call dispatcher: built-ins, traced calls, stored programs; exec statements and the
// temporary programs of dynamic texts.
#include "interpreter/calls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "foundation/param_procs.h"
#include "interpreter/assign.h"
#include "interpreter/builtins.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/qualified_name.h"
#include "interpreter/registry.h"
#include "interpreter/run_stack.h"
#include "interpreter/run_state.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"
#include "platform/fb/stored_proc.h"
#include "platform/rtl/ascii_case.h"

namespace {

// Unnamed editor sessions are "debug_1", "debug_2", ... for the whole run.
int DebugTabNumber = 0;

// Stored-program calls in progress, traced ones included.
int CallNesting = 0;

class CallNestingGuard {
public:
    CallNestingGuard() {
        CheckStackRoom();
        if (CallNesting >= kMaxCallNesting) throw CallNestingError(kCallNestingTooDeep, false);
        ++CallNesting;
    }
    ~CallNestingGuard() { --CallNesting; }
    CallNestingGuard(const CallNestingGuard&) = delete;
    CallNestingGuard& operator=(const CallNestingGuard&) = delete;
};

// The result a built-in function writes into: cleared, untyped, not null.
void prepareBuiltinResult(Tdata_rec* result) {
    if (!result) return;
    ClearData(result, true);
    result->token_kind = 23;
    result->null_flag = 0;
}

void writeBackOutArguments(Tvar_rec* arguments) {
    for (Tvar_rec* a = arguments; a; a = a->next)
        if (a->out_flag && a->out_target) AssignValue(a->out_target, a);
}

// The built-ins that run SQL leave their row count in the caller's @@rowcount.
bool countsRows(std::string_view name) {
    for (std::string_view counting : {"exec", "exec_sql", "exec_cmd"})
        if (rtl::sameAsciiNoCase(name, counting)) return true;
    return false;
}

void callBuiltin(Tuser_fun* callerProgram, const BuiltinEntry& builtin, Tvar_rec* arguments,
                 Tfun_rec* callerEntry, Tdata_rec* result) {
    if (builtin.kind == BuiltinKind::Function) {
        if (callerEntry) CurrentConnection = callerEntry->connection;
        // The rows counted so far belong to an enclosing exec text, whose statements go on
        // counting after this call.
        const std::int32_t enclosingRows = RowsTotal;
        RowsTotal = 0;
        prepareBuiltinResult(result);
        CallBuiltin(builtin, arguments, result);
        const std::int32_t ownRows = RowsTotal;
        RowsTotal = enclosingRows + ownRows;
        if (countsRows(builtin.name) && callerProgram) {
            Tvar_rec* rowCount = FindSystemVariable(callerProgram, SystemVariable::RowCount);
            if (!rowCount) throw InterpreterError("系统错误未找到变量rowcount");
            rowCount->number_value = ownRows;
        }
        return;
    }
    CallBuiltin(builtin, arguments, nullptr);
    writeBackOutArguments(arguments);
}

bool isTracing(const Tfun_rec* callerEntry) {
    const Tuser_fun* caller = callerEntry ? callerEntry->program.get() : nullptr;
    return caller && caller->debugging && caller->debug_mode == DebugMode::Trace;
}

// A traced callee that ran to its end, neither left paused nor stopped by an error, gives its
// caller what an untraced run gives: the debugger must not change what the program computes.
bool ranToItsEnd(const Tuser_fun* program) {
    return !CalleeDebugClosed && !program->current_node && program->error_text.empty();
}

// A callee's error, of its compile or of its run, reaches the caller with the callee's name
// and a point in front, once.
std::string calleeMessage(const std::string& calleeName, const std::string& message) {
    const std::string prefix = calleeName + ".";
    if (message.find(prefix) != std::string::npos) return message;
    return prefix + message;
}

// Runs a step of the call (compile, open, run); a nesting error passes as it is, for the
// caller to place.
template <class Step>
void asCallee(const std::string& calleeName, const Step& step) {
    try {
        step();
    } catch (const CallNestingError&) {
        throw;
    } catch (const UserError& e) {
        throw InterpreterError(calleeMessage(calleeName, e.what()), PlaceOf(e));
    }
}

// The traced activation ends with its window, however its debugging ended: a failed one as an
// untraced run that failed ends (its own error wins over one of its ending).
void endTracedActivation(Tuser_fun* program, bool failed) {
    if (program->registry_entry->depth <= 0) return;
    if (failed) {
        try {
            FinishRun(program);
        } catch (...) {
        }
    } else if (ranToItsEnd(program)) {
        FinishRun(program);
    } else {
        PopActivation(program);
    }
}

// Trace into: the callee's own window runs modally until its debugging ends. A callee that ran
// to its end writes the result and the out arguments back; one ended early leaves them; one
// that failed fails the call with its error, as an untraced run does.
Tfun_rec* traceInto(const std::string& name, Tvar_rec* arguments, Tfun_rec* callerEntry,
                    fb::Connection* connection, Tdata_rec* result) {
    std::string source;
    if (!FindFunRec(connection, name)) {
        std::string flag;
        LoadRoutineSource(connection, name, source, flag, true);
    }
    Tfun_rec* callee = nullptr;
    asCallee(ReducedProgramName(name), [&] {
        callee = OpenDebugSession(name, connection, arguments, source, callerEntry);
    });
    if (!callee || !callee->window || !CurrentTraceHost) {
        if (callee && callee->depth > 0) PopActivation(callee->program.get());
        if (callerEntry->window && CurrentTraceHost)
            CurrentTraceHost->ShowNormal(callerEntry->window);
        throw InterpreterError("函数调用错误!");
    }
    Tuser_fun* program = callee->program.get();
    program->error_text.clear();
    Tdata_rec* const outerResult = std::exchange(callee->traced_result, result);
    std::exception_ptr outerFailure = std::exchange(callee->traced_failure, nullptr);
    CurrentTraceHost->ShowModal(callee->window);
    callee->traced_result = outerResult;
    const std::exception_ptr failure =
        std::exchange(callee->traced_failure, std::move(outerFailure));
    endTracedActivation(program, failure != nullptr);
    if (failure) {
        // A failed callee was not left paused: its caller stops with the error, not as after
        // a close.
        CalleeDebugClosed = false;
        asCallee(callee->name, [&] { std::rethrow_exception(failure); });
    }
    return callee;
}

// The stored program, loaded or reloaded when needed.
Tfun_rec* loadedCallee(const std::string& name, Tuser_fun* callerProgram, Tfun_rec* callerEntry,
                       fb::Connection* connection) {
    Tfun_rec* callee = FindFunRec(GetConnection(callerProgram), name);
    if (callee) {
        if (callee->depth == 0 && callee->stale && CheckFlagChanged(callee)) ReloadFunRec(callee);
    } else {
        std::string source;
        std::string flag;
        LoadRoutineSource(connection, name, source, flag, true);
        callee = CreateFunRec(name, connection, source, flag, callerEntry);
    }
    return callee;
}

Tfun_rec* callStoredProgram(const std::string& name, Tuser_fun* callerProgram,
                            Tvar_rec* arguments, bool byName, Tfun_rec* callerEntry,
                            fb::Connection* connection, Tdata_rec* result) {
    Tfun_rec* callee = loadedCallee(name, callerProgram, callerEntry, connection);
    asCallee(callee->name, [&] {
        if (!callee->compiled) CompileProgram(callee->program.get());
        RunWithArguments(callee->program.get(), nullptr, callerEntry, byName, result, arguments);
    });
    return callee;
}

class ArgumentChainGuard {
public:
    ArgumentChainGuard(Tuser_fun* program, Tvar_rec* arguments)
        : m_program(program), m_arguments(arguments) {}
    ~ArgumentChainGuard() { FreeArgumentChain(m_program, m_arguments); }
    ArgumentChainGuard(const ArgumentChainGuard&) = delete;
    ArgumentChainGuard& operator=(const ArgumentChainGuard&) = delete;

private:
    Tuser_fun* m_program;
    Tvar_rec* m_arguments;
};

void reportProcedurePlace(const Tnode_rec* node, const std::string& message,
                          const std::string& programName) {
    if (!OutputControl || !node->first_token) return;
    const Tstatement_rec* first = node->first_token;
    OutputControl->MessageText("第" + std::to_string(first->line) + "行" +
                               std::to_string(first->column) + "栏:");
    OutputControl->MessageText(message);
    OutputControl->MessageText(programName);
}

void resolveCall(Tuser_fun* program, Tnode_rec* node, Tprc_rec* call) {
    if (!call->database_part.empty()) {
        fb::Connection* database = ConnectionList.find(call->database_part);
        if (!database)
            throw InterpreterError("该名称的数据库未找到:" + call->database_part);
        call->connection = database;
    }
    // The program is looked up, loaded and registered on the database the call names (else
    // the program's own), so the entry made here is the one found next time.
    fb::Connection* database = call->connection ? call->connection : GetConnection(program);
    // A built-in procedure (raiserror, print, the arrays) is a program call too.
    if (FindBuiltin(call->program_name)) {
        call->database_procedure = 0;
        call->stored_proc.reset();
        call->resolved = 1;
        return;
    }
    Tfun_rec* entry = FindFunRec(database, call->program_name);
    if (!entry) {
        std::string source;
        std::string flag;
        if (LoadRoutineSource(database, call->program_name, source, flag, false))
            entry = CreateFunRec(call->program_name, database, source, flag, nullptr);
    }
    if (entry) {
        call->database_procedure = 0;
        call->stored_proc.reset();
    } else {
        if (!call->connection)
            throw InterpreterError("该过程所在的数据库不存在:" + call->database_part);
        call->stored_proc = std::make_unique<fb::StoredProc>(call->connection);
        call->database_procedure = 1;
    }
    call->resolved = 1;
    if (!call->database_procedure) return;
    if (!call->stored_proc)
        throw InterpreterError("系统错误:000020," + TokenPosText(node->first_token));
    try {
        call->stored_proc->setProcedureName(rtl::upperAscii(call->program_name));
    } catch (const UserError& e) {
        reportProcedurePlace(node, e.what(), call->program_name);
        RaiseRuntimeError(program->registry_entry, nullptr,
                          TokenPosText(node->first_token) + ":" + e.what(),
                          TokenPlace(program->registry_entry, node->first_token));
    }
    ResetParams(&call->stored_proc->params(), false);
}

}  // namespace

void RaiseCallFailure(Tuser_fun* callerProgram, const Tnode_rec* node,
                      const std::exception& failure) {
    if (const auto* nesting = dynamic_cast<const CallNestingError*>(&failure)) {
        if (nesting->placed()) throw *nesting;
        throw CallNestingError(
            RuntimeErrorText(callerProgram->registry_entry, node, nesting->what()), true,
            InnermostPlace(*nesting, NodePlace(callerProgram->registry_entry, node)));
    }
    RaiseRuntimeError(callerProgram->registry_entry, node, failure.what(), failure);
}

void FreeArgumentChain(Tuser_fun* program, Tvar_rec* arguments) {
    while (arguments) {
        Tvar_rec* next = arguments->next;
        ClearData(arguments, true);
        FreeVar(program, arguments);
        arguments = next;
    }
}

Tfun_rec* CallRoutine(Tuser_fun* callerProgram, const std::string& name, Tvar_rec* arguments,
                      bool byName, Tfun_rec* callerEntry, fb::Connection* connection,
                      Tdata_rec* result) {
    ArgumentChainGuard freeArguments(callerProgram, arguments);
    if (name.empty()) throw InterpreterError("函数名不能为空!");
    if (const BuiltinEntry* builtin = FindBuiltin(name)) {
        callBuiltin(callerProgram, *builtin, arguments, callerEntry, result);
        return nullptr;
    }
    CallNestingGuard nesting;
    if (isTracing(callerEntry)) return traceInto(name, arguments, callerEntry, connection, result);
    return callStoredProgram(name, callerProgram, arguments, byName, callerEntry, connection,
                             result);
}

Tfun_rec* OpenDebugSession(std::string name, fb::Connection* connection, Tvar_rec* arguments,
                           const std::string& text, Tfun_rec* caller) {
    if (name.empty()) name = "debug_" + std::to_string(++DebugTabNumber);
    Tfun_rec* entry = FindFunRec(connection, name);
    if (!entry) {
        entry = CreateFunRec(name, connection, text, "", nullptr);
    } else if (!caller && !text.empty()) {
        SetSourceText(entry->program.get(), text);
    }
    if (caller) {
        Tuser_fun* program = entry->program.get();
        // Before the caller's window goes: a callee that does not compile leaves it in view.
        if (!entry->compiled) CompileProgram(program);
        if (caller->window && CurrentTraceHost) CurrentTraceHost->HideWindow(caller->window);
        PushActivation(program);
        try {
            PrepareRun(program, caller, nullptr);
            BindArguments(program, entry->name, arguments, false, program->parameters);
            entry->window =
                CurrentTraceHost ? CurrentTraceHost->OpenProgramWindow(entry) : nullptr;
        } catch (...) {
            // The traced call never started: the caller gets its window back.
            PopActivation(program);
            if (caller->window && CurrentTraceHost) CurrentTraceHost->ShowNormal(caller->window);
            throw;
        }
    } else if (!entry->window && CurrentTraceHost) {
        entry->window = CurrentTraceHost->OpenProgramWindow(entry);
    }
    return entry;
}

void PrepareStoredProc(Tuser_fun* program, Tnode_rec* execNode) {
    Tprc_rec* call = execNode ? execNode->call_object : nullptr;
    if (!call) return;
    try {
        resolveCall(program, execNode, call);
    } catch (const UserError& e) {
        // Unresolved again, so the next run retries instead of calling a half-made procedure.
        call->resolved = 0;
        RaiseRuntimeError(program->registry_entry, nullptr,
                          std::string("编译prc对象失败:") + e.what(),
                          InnermostPlace(e, NodePlace(program->registry_entry, execNode)));
    }
}

int RunScriptText(const std::string& text, fb::Connection* connection, Tvar_rec* arguments,
                  bool withArguments) {
    RunStateScope state;
    CurrentConnection = connection;
    Tfun_rec* entry = CreateFunRec("", connection, text, "", nullptr);
    entry->text_kind = TextKind::Dynamic;
    entry->temporary_text = 1;
    Tuser_fun* program = entry->program.get();
    try {
        CompileProgram(program);
        if (withArguments) {
            RunWithArguments(program, nullptr, nullptr, false, nullptr, arguments);
        } else {
            PushActivation(program);
            try {
                PrepareRun(program, nullptr, nullptr);
                RunFrom(program, nullptr, nullptr);
            } catch (...) {
                try {
                    FinishRun(program);
                } catch (...) {
                }
                throw;
            }
            FinishRun(program);
        }
    } catch (...) {
        // A run that failed while ending may leave its activation behind.
        ClearSnapshots(entry);
        FreeFunRec(entry);
        throw;
    }
    FreeFunRec(entry);
    return 0;
}
