// The interpreter's side of the line debugger: the pause rule, breakpoints, the preparation
// and end of a run, and the snapshots that let a program be entered again while it is active.
#include "interpreter/debugger.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/run_state.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"

DebugWindow* OutputControl = nullptr;
bool CalleeDebugClosed = false;

namespace {

const char* const kSnapshotMismatch = "严重系统错误,恢复参数不一致!";

// ---- the contents of variables ----

// Everything of the source except the target's place in its chain and in its program.
void assignContents(Tvar_rec& target, const Tvar_rec& source) {
    const OwnedRecord header = target;
    Tvar_rec* const next = target.next;
    target = source;
    static_cast<OwnedRecord&>(target) = header;
    target.next = next;
}

// A cursor whose query was prepared holds a dataset that must not be shared between two
// activations.
bool hasDataset(const Tvar_rec* v) {
    return v->type_code == TypeCode::Cursor && v->cursor_node && v->cursor_node->select_object;
}

bool isDatasetNode(const Tuser_fun* program, const Tnode_rec* node) {
    return std::find(program->nodes_with_datasets.begin(), program->nodes_with_datasets.end(),
                     node) != program->nodes_with_datasets.end();
}

void requireDatasetNodes(const Tuser_fun* program, const Tvar_rec* chain) {
    for (const Tvar_rec* v = chain; v; v = v->next)
        if (hasDataset(v) && !isDatasetNode(program, v->cursor_node))
            throw InterpreterError(kSnapshotMismatch);
}

// ---- entering a program again ----

// A select node for the live cursor that runs the same query on a fresh, closed dataset.
Tnode_rec* freshCursorNode(Tuser_fun* program, const Tnode_rec* saved) {
    Tnode_rec* node = NewNode(program, NodeKind::Select);
    node->line = saved->line;
    node->first_token = saved->first_token;
    node->last_token = saved->last_token;
    node->bound = saved->bound;
    node->arguments = saved->arguments;  // shared: neither node frees it
    const Tsql_rec* old = saved->select_object;
    // The same database as the saved query: a database-qualified cursor stays on its own.
    fb::Connection* database =
        old->sql_dataset ? old->sql_dataset->connection() : GetConnection(program);
    Tsql_rec* object = CreateSqlObject(program, node, database);
    object->sql_dataset->setSql(old->sql_dataset->sql());
    object->value_flag = old->value_flag;
    object->database_name = old->database_name;
    object->temporary_flag = old->temporary_flag;
    return node;
}

// The copy keeps the live cursor's node, with its open dataset and position; the live
// variable starts over on a new node of the same query.
void handOverCursor(Tuser_fun* program, Tvar_rec* live) {
    Tnode_rec* saved = live->cursor_node;
    std::erase(program->nodes_with_datasets, saved);
    live->cursor_node = freshCursorNode(program, saved);
}

Tvar_rec* copyVariable(Tuser_fun* program, Tvar_rec* live) {
    Tvar_rec* copy = NewVar(program, nullptr, false);
    assignContents(*copy, *live);
    copy->next_element = nullptr;
    CopyList(live, copy);
    if (hasDataset(live))
        handOverCursor(program, live);
    else
        copy->cursor_node = nullptr;  // an unprepared cursor node stays with the live variable
    return copy;
}

Tvar_rec* copyChain(Tuser_fun* program, Tvar_rec* chain) {
    Tvar_rec* first = nullptr;
    Tvar_rec* last = nullptr;
    for (Tvar_rec* v = chain; v; v = v->next) {
        Tvar_rec* copy = copyVariable(program, v);
        if (last)
            last->next = copy;
        else
            first = copy;
        last = copy;
    }
    return first;
}

std::unique_ptr<Tsnapshot_rec> takeSnapshot(Tuser_fun* program, const Tfun_rec& entry) {
    auto snapshot = std::make_unique<Tsnapshot_rec>();
    snapshot->caller = entry.caller;
    snapshot->depth = entry.depth;
    snapshot->window = entry.window;
    snapshot->debugging = program->debugging;
    snapshot->debug_mode = program->debug_mode;
    snapshot->current_node = program->current_node;
    snapshot->last_paused_node = program->last_paused_node;
    snapshot->continue_flag = program->continue_flag;
    snapshot->break_flag = program->break_flag;
    snapshot->return_flag = program->return_flag;
    snapshot->saved_parameters = copyChain(program, program->parameters);
    snapshot->saved_variables = copyChain(program, program->variables);
    return snapshot;
}

// ---- leaving it ----

// The saved cursor node takes the live one's place among the nodes with datasets; the live
// node and its dataset go.
void restoreCursor(Tuser_fun* program, Tvar_rec* live, Tvar_rec* saved) {
    if (!saved->cursor_node) {
        saved->cursor_node = live->cursor_node;
        return;
    }
    Tnode_rec* liveNode = live->cursor_node;
    auto it = std::find(program->nodes_with_datasets.begin(), program->nodes_with_datasets.end(),
                        liveNode);
    if (it == program->nodes_with_datasets.end()) throw InterpreterError(kSnapshotMismatch);
    *it = saved->cursor_node;
    live->cursor_node = nullptr;
    FreeNode(program, liveNode);
}

void restoreChain(Tuser_fun* program, Tvar_rec* live, Tvar_rec* saved) {
    for (; live && saved; live = live->next, saved = saved->next) {
        if (live->type_code == TypeCode::Cursor) restoreCursor(program, live, saved);
        ClearData(live, false);  // the live element chain gives way to the saved one
        assignContents(*live, *saved);
        saved->next_element = nullptr;
        saved->cursor_node = nullptr;
    }
}

void freeSnapshotCopies(Tuser_fun* program, Tsnapshot_rec& snapshot) {
    if (program) {
        FreeVarChain(program, snapshot.saved_parameters);
        FreeVarChain(program, snapshot.saved_variables);
    }
    snapshot.saved_parameters = nullptr;
    snapshot.saved_variables = nullptr;
}

void restoreSnapshot(Tuser_fun* program, Tfun_rec& entry, Tsnapshot_rec& snapshot) {
    entry.window = snapshot.window;
    entry.caller = snapshot.caller;
    program->debugging = snapshot.debugging;
    program->debug_mode = snapshot.debug_mode;
    program->current_node = snapshot.current_node;
    program->last_paused_node = snapshot.last_paused_node;
    program->continue_flag = snapshot.continue_flag;
    program->break_flag = snapshot.break_flag;
    program->return_flag = snapshot.return_flag;
    if (ChainLength(program->variables) != ChainLength(snapshot.saved_variables) ||
        ChainLength(program->parameters) != ChainLength(snapshot.saved_parameters))
        throw InterpreterError(kSnapshotMismatch);
    requireDatasetNodes(program, program->variables);
    restoreChain(program, program->variables, snapshot.saved_variables);
    restoreChain(program, program->parameters, snapshot.saved_parameters);
}

// ---- the end of a run ----

// An output parameter's last value, taken before the caller's activation is restored over it.
struct OutValue {
    Tvar_rec value;
    explicit OutValue(Tvar_rec& parameter) : value(parameter) {
        static_cast<OwnedRecord&>(value) = OwnedRecord{};
        value.next = nullptr;
        parameter.next_element = nullptr;  // the copy takes the element chain over
    }
    ~OutValue() { ClearData(&value, false); }
    OutValue(const OutValue&) = delete;
    OutValue& operator=(const OutValue&) = delete;
};

void finishRun(Tuser_fun* program) {
    std::vector<std::unique_ptr<OutValue>> outValues;
    for (Tvar_rec* p = program->parameters; p; p = p->next)
        if (p->out_flag) outValues.push_back(std::make_unique<OutValue>(*p));
    PopActivation(program);
    for (const auto& out : outValues)
        if (out->value.out_target) AssignValue(out->value.out_target, &out->value);
}

bool stopRequested(const Tuser_fun* program) {
    return program->registry_entry && program->registry_entry->stop_requested;
}

bool pausesOnNewLine(Tuser_fun* program, Tnode_rec* node) {
    switch (program->debug_mode) {
        case DebugMode::Step:
        case DebugMode::Trace:
            return true;
        case DebugMode::Continue:
            return IsBreakpointLine(program, node->line);
        default:
            RaiseRuntimeError(program->registry_entry, node, "无效的调试方式!");
    }
}

}  // namespace

// ---- debug state ----

void SetDebugging(Tuser_fun* program, bool on) { program->debugging = on ? 1 : 0; }
void SetCurrentNode(Tuser_fun* program, Tnode_rec* node) { program->current_node = node; }
void SetDebugMode(Tuser_fun* program, std::uint8_t mode) { program->debug_mode = mode; }
void SetPauseFlag(Tuser_fun* program, bool on) { program->paused = on ? 1 : 0; }
void SetLastPausedNode(Tuser_fun* program, Tnode_rec* node) { program->last_paused_node = node; }

void SetShowLine(Tuser_fun* program, std::int32_t line) {
    program->paused = 0;
    const Tfun_rec* entry = program->registry_entry;
    if (entry && entry->window && CurrentTraceHost) CurrentTraceHost->ShowLine(entry->window, line);
}

void SetStopRequest(Tuser_fun* program, bool on) {
    if (Tfun_rec* entry = program->registry_entry) entry->stop_requested = on ? 1 : 0;
}

void SetBreakpoint(Tuser_fun* program, std::int32_t signedLine) {
    if (signedLine == 0) return;
    const std::string text = std::to_string(signedLine > 0 ? signedLine : -signedLine);
    auto it = std::find(program->breakpoints.begin(), program->breakpoints.end(), text);
    if (signedLine > 0 && it == program->breakpoints.end()) program->breakpoints.push_back(text);
    if (signedLine < 0 && it != program->breakpoints.end()) program->breakpoints.erase(it);
}

bool IsBreakpointLine(const Tuser_fun* program, std::int32_t line) {
    const std::string text = std::to_string(line);
    return std::find(program->breakpoints.begin(), program->breakpoints.end(), text) !=
           program->breakpoints.end();
}

// Comparing the last paused node by line makes every statement of a line one step, and keeps
// a walk resumed at its current node from pausing again on that node's own line. A requested
// stop pauses whatever the line: the walk must not go on after the user ended it. An inner
// activation that is not debugged runs on to its end, so its caller's saved state comes back
// before the walk stops.
bool CheckPause(Tuser_fun* program, Tnode_rec* node) {
    if (!program->debugging) return false;
    if (program->paused) return true;
    program->current_node = nullptr;
    if (stopRequested(program)) {
        program->paused = 1;
    } else if (!program->last_paused_node || program->last_paused_node->line != node->line) {
        program->last_paused_node = nullptr;
        program->paused = pausesOnNewLine(program, node) ? 1 : 0;
    }
    if (!program->paused) return false;
    program->current_node = node;
    program->last_paused_node = node;
    return true;
}

// ---- a run's beginning and end ----

void PrepareRun(Tuser_fun* program, Tfun_rec* caller, DebugWindow* window) {
    CalleeDebugClosed = false;
    if (window) OutputControl = window;
    ResetVariables(program, program->parameters);
    ResetVariables(program, program->variables);
    InitSystemVars(program, false);
    if (Tfun_rec* entry = program->registry_entry) {
        entry->caller = caller;
        entry->window = window;
    }
    program->last_paused_node = program->first_node;
    program->current_node = program->first_node;
    program->debugging = 0;
    program->paused = 0;
    program->continue_flag = 0;
    program->break_flag = 0;
    program->return_flag = 0;
    CloseAllDatasets(program);
}

namespace {

// A default that does not fit its variable fails at the declaration that gave it.
void assignDefault(Tuser_fun* program, Tvar_rec* v) {
    try {
        AssignText(v, v->default_text);
    } catch (const UserError& e) {  // assignment knows no place
        RaiseRuntimeError(program->registry_entry, v->declaring_node, e.what());
    }
}

}  // namespace

void ResetVariables(Tuser_fun* program, Tvar_rec* chain) {
    for (Tvar_rec* v = chain; v; v = v->next) {
        if (v->token_kind != TokenKind::Identifier) continue;
        ClearData(v, false);
        if (v->default_type == TypeCode::Null)
            v->null_flag = 1;
        else if (v->default_type != TypeCode::Var)
            assignDefault(program, v);
        if (!v->cursor_node) continue;
        if (v->cursor_state < 0)
            RaiseRuntimeError(program->registry_entry, v->declaring_node, "游标未定义:" + v->name);
        v->cursor_state = 0;
    }
}

void FinishRun(Tuser_fun* program) {
    try {
        finishRun(program);
    } catch (const UserError& e) {
        program->error_text = e.what();
        throw InterpreterError(program->error_text, PlaceOf(e));
    }
}

// ---- activations ----

void PushActivation(Tuser_fun* program) {
    Tfun_rec* entry = program->registry_entry;
    if (!entry) return;
    if (entry->depth >= 1) {
        requireDatasetNodes(program, program->variables);
        entry->snapshots.push_back(takeSnapshot(program, *entry));
    }
    ++entry->depth;
}

void PopActivation(Tuser_fun* program) {
    Tfun_rec* entry = program->registry_entry;
    if (!entry || entry->depth <= 0) return;
    --entry->depth;
    if (entry->depth == 0) return;
    if (entry->snapshots.empty() || entry->snapshots.back()->depth != entry->depth)
        throw InterpreterError("严重系统错误!");
    // Off the stack first, so that a failed restore leaves the stack in step with the depth.
    std::unique_ptr<Tsnapshot_rec> snapshot = std::move(entry->snapshots.back());
    entry->snapshots.pop_back();
    try {
        restoreSnapshot(program, *entry, *snapshot);
    } catch (...) {
        freeSnapshotCopies(program, *snapshot);
        throw;
    }
    freeSnapshotCopies(program, *snapshot);
    if (entry->window && CurrentTraceHost) CurrentTraceHost->ShowNormal(entry->window);
}

void ClearSnapshots(Tfun_rec* entry) {
    if (!entry) return;
    entry->depth = 0;
    Tuser_fun* program = entry->program.get();
    for (auto& snapshot : entry->snapshots) freeSnapshotCopies(program, *snapshot);
    entry->snapshots.clear();
}

// ---- windows ----

void ForgetDebugWindow(const DebugWindow* window) {
    if (!window) return;
    if (OutputControl == window) OutputControl = nullptr;
    RunStateScope::forgetWindow(window);
    for (const auto& entry : FunRecList) {
        if (entry->window == window) entry->window = nullptr;
        for (const auto& snapshot : entry->snapshots)
            if (snapshot->window == window) snapshot->window = nullptr;
    }
    ResetResultPages(window);
}

// ---- source ----

void SetSourceText(Tuser_fun* program, const std::string& text) { program->setSource(text); }
const std::string& GetSourceText(const Tuser_fun* program) { return program->source; }
