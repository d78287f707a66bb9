// Running the SQL statements of a program on its database. Variables reach the database only
// as bound parameter values; rows come back into datasets, variables or result pages.
#include "interpreter/sql_statements.h"

#include <exception>
#include <map>
#include <vector>

#include "foundation/globals.h"
#include "interpreter/assign.h"
#include "interpreter/calls.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_prepare.h"
#include "interpreter/sql_rewriter.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"

std::int32_t RowsAffected = 0;
std::int32_t RowsTotal = 0;

namespace {

std::string lineText(const Tnode_rec* node) {
    return "第" + std::to_string(node->line) + "行:";
}

// A database error is written to the output window, place first, before it is raised.
void reportSqlFailure(Tuser_fun* program, const Tnode_rec* node, const std::string& message) {
    LastSqlError = message;
    WriteMessage(program, lineText(node));
    WriteMessage(program, message);
}

// Keyed by address: a destroyed window's count goes with it (ForgetDebugWindow), so a window
// made later at the same address starts again at "数据1".
std::map<const DebugWindow*, int>& resultPageCounts() {
    static std::map<const DebugWindow*, int> counts;
    return counts;
}

void showResultPage(const Tuser_fun* program, const dataset::DataSet& rows) {
    DebugWindow* window = ProgramOutputWindow(program);
    if (!window) return;
    const int number = ++resultPageCounts()[window];
    window->ResultPage("数据" + std::to_string(number), rows);
}

// ---- system variables ----

void setSystemInteger(Tuser_fun* program, SystemVariable which, const char* missing,
                      std::int32_t value) {
    Tvar_rec* variable = FindSystemVariable(program, which);
    if (!variable) throw InterpreterError(missing);
    variable->number_value = value;
    variable->null_flag = 0;
}

void setRowCount(Tuser_fun* program, std::int32_t value) {
    setSystemInteger(program, SystemVariable::RowCount, "系统错误未找到变量rowcount", value);
}

void setFetchStatus(Tuser_fun* program, std::int32_t value) {
    setSystemInteger(program, SystemVariable::FetchStatus, "系统错误未找到变量fetch_status",
                     value);
}

// ---- parameters ----

Tvar_rec* variableNamed(Tuser_fun* program, const std::string& name) {
    if (Tvar_rec* v = FindVariable(program, name, program->variables, false, nullptr)) return v;
    return FindVariable(program, name, program->parameters, false, nullptr);
}

// The version is checked first: only then are the held records alive to be read.
bool stillHeld(const Tuser_fun* program, const HeldVariables& held, const fb::Params& params) {
    if (held.program != program || held.chains_version != program->chains_version ||
        held.variables.size() != static_cast<std::size_t>(params.count()))
        return false;
    for (int i = 0; i < params.count(); ++i)
        if (held.variables[i]->name != params[i].name) return false;
    return true;
}

// The variable behind each parameter, found by name on the statement's first run and held
// after it, so that a loop does not search the chains at every execution. A query given
// another text since (other names) or a program whose chains changed has them found again.
const std::vector<Tvar_rec*>& parameterVariables(Tuser_fun* program, const fb::Params& params,
                                                 HeldVariables& held) {
    if (stillHeld(program, held, params)) return held.variables;
    held = HeldVariables{};
    std::vector<Tvar_rec*> found;
    found.reserve(static_cast<std::size_t>(params.count()));
    for (const fb::Param& parameter : params) {
        Tvar_rec* variable = variableNamed(program, parameter.name);
        if (!variable) throw InterpreterError("参数未找到:" + parameter.name);
        found.push_back(variable);
    }
    held = HeldVariables{program, program->chains_version, std::move(found)};
    return held.variables;
}

// Every value goes as its text, which the database converts to the parameter's type, except
// "@@getdate": a date-time's text carries its time of day, which Firebird refuses to convert
// to a DATE or TIME parameter, so it goes as a date-time (cursors too).
void bindParameters(Tuser_fun* program, fb::Params& params, HeldVariables& held) {
    const std::vector<Tvar_rec*>& variables = parameterVariables(program, params, held);
    for (int i = 0; i < params.count(); ++i) {
        fb::Param& parameter = params[i];
        const Tvar_rec* variable = variables[i];
        if (variable->null_flag)
            parameter.setNull();
        else if (variable->name == "@@getdate")
            parameter.setValue(fb::Value::dateTime(ProgramStartTime));
        else
            parameter.setValue(fb::Value::text(ValueToText(variable)));
    }
}

// The rows of a shared table that stands for a "#" table are told apart by "@@spid": a
// statement on one that does not use it would see every session's rows.
void prepareParameters(Tuser_fun* program, const Tnode_rec* node, std::uint8_t temporaryFlag,
                       fb::Params& params, HeldVariables& held) {
    if (temporaryFlag && !params.find("@@spid"))
        RaiseProgramError(program, node, "临是表隔离错误!");
    try {
        bindParameters(program, params, held);
    } catch (const UserError& e) {
        RaiseProgramError(program, node, e.what(), e);
    }
}

// A query that names a table the program drops lets go of its statement after each run:
// Firebird drops no table that a prepared statement uses.
class ReleasedAfterRun {
public:
    ReleasedAfterRun(fb::Query* query, std::uint8_t flag) : m_query(flag ? query : nullptr) {}
    ~ReleasedAfterRun() {
        if (m_query) m_query->unprepare();
    }
    ReleasedAfterRun(const ReleasedAfterRun&) = delete;
    ReleasedAfterRun& operator=(const ReleasedAfterRun&) = delete;

private:
    fb::Query* m_query;
};

// ---- selects ----

const fb::Value* fieldAt(const dataset::DataSet& rows, int index) {
    return index >= 0 && index < rows.fieldCount() ? &rows.value(index) : nullptr;
}

Tsql_rec& selectObjectOf(Tuser_fun* program, const Tnode_rec* node) {
    Tsql_rec* object = node->select_object;
    if (!object || !object->client_dataset || !object->sql_dataset)
        RaiseProgramError(program, node, "系统错误:000018");
    if (!object->sql_dataset->connection())
        RaiseProgramError(program, node, "数据库未定义:" + object->database_name);
    return *object;
}

// Without rows the variables keep their values.
void assignIntoList(const Tsql_rec& object) {
    const dataset::DataSet& rows = *object.client_dataset;
    if (rows.isEmpty()) return;
    for (Tsql_var* entry = object.into_list; entry; entry = entry->next) {
        if (!entry->variable) throw InterpreterError("系统错误000021");
        AssignField(entry->variable, fieldAt(rows, entry->ordinal));
    }
}

void deliverRows(Tuser_fun* program, Tsql_rec& object, Tdata_rec* result) {
    if (object.into_list) return assignIntoList(object);
    if (result && result->type_code == TypeCode::Var) result->type_code = TypeCode::Char;
    dataset::DataSet& rows = *object.client_dataset;
    if (object.value_flag) {
        if (!result) throw InterpreterError("系统错误:000014");
        AssignField(result, fieldAt(rows, 0));
        return;
    }
    showResultPage(program, rows);
    RowsTotal += RowsAffected;
    if (result && rows.recordCount() == 1 && rows.fieldCount() == 1) {
        rows.first();  // the page may have walked the rows
        AssignField(result, fieldAt(rows, 0));
    }
}

// ---- commands ----

void requireConnections(Tuser_fun* program, const Tnode_rec* node, const Tcmd_rec& command) {
    if (!command.cross_database) {
        if (!command.command->connection())
            RaiseProgramError(program, node, "数据库未定义:" + command.database_name);
        return;
    }
    if (!command.command->connection())
        RaiseProgramError(program, node, "数据库未定义:" + command.source_database_name);
    const Tsql_rec* probe = command.target_probe;
    if (!probe || !probe->sql_dataset || !probe->client_dataset || !probe->sql_dataset->connection())
        RaiseProgramError(program, node, "数据库未定义:" + command.target_database_name);
}

// The database's stored programs make and drop the shared table that stands for a "#" table.
void runTemporaryTableProgram(Tuser_fun* program, const Tnode_rec* node, const Tcmd_rec& command) {
    const char* routine = command.temporary_create ? "sys_create_temptable" : "sys_drop_temptable";
    Tvar_rec* tableName = NewVar(program, nullptr, false);
    tableName->name = "@table_name";
    tableName->type_code = TypeCode::Varchar;
    tableName->length = 10;
    tableName->null_flag = 0;
    tableName->text = command.temporary_name;
    try {
        CallRoutine(program, routine, tableName, false, program->registry_entry,
                    GetConnection(program), nullptr);
    } catch (const UserError& e) {
        RaiseProgramError(program, node, e.what(), e);
    }
}

std::int32_t runCommand(Tuser_fun* program, Tnode_rec* node, Tcmd_rec& command) {
    if (command.cross_database) return CopyInsertSelectRows(program, node);
    fb::Query& query = *command.command;
    // The statements this run (or an earlier one) prepared would keep the object in use, and
    // Firebird would refuse the DDL only at the commit, losing the whole run; they prepare
    // again when next used.
    if (IsDdlStatement(query.sql())) query.connection()->releaseIdleStatements();
    return static_cast<std::int32_t>(query.execute());
}

// ---- cursors ----

// The variable of the cursor's name whose declare statement ran in this run: a cursor
// declared twice, or deallocated, is not the one the statement was bound to.
Tvar_rec& findCursor(Tuser_fun* program, const Tnode_rec* node) {
    const Tvar_rec* named = node->compiled ? node->compiled->operands[0].variable : nullptr;
    Tvar_rec* cursor =
        named ? FindCursorVariable(program, named->name, program->variables, 1) : nullptr;
    if (!cursor || !cursor->cursor_node || !cursor->cursor_node->select_object ||
        !cursor->cursor_node->select_object->client_dataset)
        RaiseProgramError(program, node, "系统错误:000017");
    return *cursor;
}

Tsql_rec& cursorObject(Tuser_fun* program, const Tnode_rec* node) {
    return *findCursor(program, node).cursor_node->select_object;
}

bool intoListMatches(const Tsql_var* entries, int fieldCount) {
    int count = 0;
    for (; entries; entries = entries->next, ++count)
        if (!entries->variable) return false;
    return count == fieldCount;
}

// The fetch's into-list runs last variable first, so the last field goes to its head and the
// first variable as written receives the first field.
void assignFetchedRow(const Tsql_var* entries, const dataset::DataSet& rows) {
    const Tsql_var* entry = entries;
    for (int field = rows.fieldCount() - 1; field >= 0; --field, entry = entry->next)
        AssignField(entry->variable, &rows.value(field));
}

// ---- copying rows between databases ----

bool isBlob(const fb::FieldDef& field) {
    return field.type == fb::DataType::Blob || field.type == fb::DataType::Memo;
}

// Blobs keep their bytes; any other value goes over as its text, which the target column
// converts.
fb::Value copiedValue(const fb::FieldDef& from, const fb::FieldDef& to, const fb::Value& value) {
    if (isBlob(from) != isBlob(to)) throw InterpreterError("来源字段与插入字段类型不一致!");
    if (value.isNull() || isBlob(from)) return value;
    return fb::Value::text(value.toText());
}

void appendRow(dataset::DataSet& target, const std::vector<fb::FieldDef>& fields,
               const fb::Row& row) {
    target.append();
    for (int f = 0; f < target.fieldCount(); ++f)
        target.setValue(f, copiedValue(fields[f], target.fieldDef(f), row[f]));
    target.post();
}

class ClosedAtEnd {
public:
    explicit ClosedAtEnd(dataset::DataSet& rows) : m_rows(rows) {}
    ~ClosedAtEnd() {
        try {
            m_rows.close();
        } catch (...) {
        }
    }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    dataset::DataSet& m_rows;
};

class FirebirdSql final : public SqlLayer {
public:
    void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) override {
        ::PrepareNodeSql(program, node);
        PrepareNodeQueries(program, node);
    }
    void ExecSelect(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) override {
        ::ExecSelect(program, node, result);
    }
    void ExecCommand(Tuser_fun* program, Tnode_rec* node) override {
        ::ExecCommand(program, node);
    }
    void CursorOpen(Tuser_fun* program, Tnode_rec* node) override { ::CursorOpen(program, node); }
    void CursorFetch(Tuser_fun* program, Tnode_rec* node) override {
        ::CursorFetch(program, node);
    }
    void CursorClose(Tuser_fun* program, Tnode_rec* node) override {
        ::CursorClose(program, node);
    }
    void CursorDeallocate(Tuser_fun* program, Tnode_rec* node) override {
        ::CursorDeallocate(program, node);
    }
};

}  // namespace

DebugWindow* ProgramOutputWindow(const Tuser_fun* program) {
    const Tfun_rec* entry = program ? program->registry_entry : nullptr;
    if (entry && entry->window) return entry->window;
    return OutputControl;
}

void WriteMessage(const Tuser_fun* program, const std::string& text) {
    if (DebugWindow* window = ProgramOutputWindow(program)) window->MessageText(text);
}

void ResetResultPages(const DebugWindow* window) { resultPageCounts().erase(window); }

void ExecSelect(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    Tsql_rec& object = selectObjectOf(program, node);
    ReleasedAfterRun release(object.sql_dataset.get(), object.released_after_run);
    dataset::DataSet& rows = *object.client_dataset;
    rows.close();
    prepareParameters(program, node, object.temporary_flag, object.sql_dataset->params(),
                      object.parameter_variables);
    try {
        rows.open();
        RowsAffected = rows.recordCount();
        setRowCount(program, RowsAffected);
        deliverRows(program, object, result);
    } catch (const UserError& e) {
        reportSqlFailure(program, node, e.what());
        RaiseProgramError(program, node, lineText(node) + e.what(), e);
    }
}

void ExecCommand(Tuser_fun* program, Tnode_rec* node) {
    Tcmd_rec* command = node->command_object;
    if (!command || !command->command) RaiseProgramError(program, node, "系统错误:000018");
    if (command->temporary_create || command->temporary_drop)
        return runTemporaryTableProgram(program, node, *command);
    prepareParameters(program, node, command->temporary_flag, command->command->params(),
                      command->parameter_variables);
    requireConnections(program, node, *command);
    ReleasedAfterRun release(command->command.get(), command->released_after_run);
    const Tsql_rec* probe = command->target_probe;
    ReleasedAfterRun releaseProbe(probe ? probe->sql_dataset.get() : nullptr,
                                  probe ? probe->released_after_run : 0);
    std::int32_t rows = 0;
    try {
        rows = runCommand(program, node, *command);
    } catch (const UserError& e) {
        reportSqlFailure(program, node, e.what());
        RaiseProgramError(program, node, e.what(), e);
    }
    RowsAffected = rows;
    RowsTotal += rows;
    WriteMessage(program, "影响行数:" + std::to_string(rows));
    try {
        setRowCount(program, rows);
    } catch (const UserError& e) {
        RaiseProgramError(program, node, e.what(), e);
    }
}

void CursorOpen(Tuser_fun* program, Tnode_rec* node) {
    Tsql_rec& object = cursorObject(program, node);
    dataset::DataSet& rows = *object.client_dataset;
    if (rows.active()) RaiseProgramError(program, node, "游标已打开!");
    if (!object.sql_dataset || !object.sql_dataset->connection())
        RaiseProgramError(program, node, "数据库未定义:" + object.database_name);
    prepareParameters(program, node, object.temporary_flag, object.sql_dataset->params(),
                      object.parameter_variables);
    ReleasedAfterRun release(object.sql_dataset.get(), object.released_after_run);
    try {
        dataset::ControlsDisabled quiet(rows);
        rows.open();
        rows.first();
        RowsAffected = rows.recordCount();
        setFetchStatus(program, rows.isEmpty() ? -1 : 0);
        setRowCount(program, RowsAffected);
    } catch (const UserError& e) {
        RaiseProgramError(program, node, e.what(), e);
    }
}

// Reads the current row, then advances: after the last row the next fetch reads it again and
// reports -1, so "fetch, repeat while @@fetch_status = 0" sees every row once.
void CursorFetch(Tuser_fun* program, Tnode_rec* node) {
    dataset::DataSet& rows = *cursorObject(program, node).client_dataset;
    if (!rows.active()) RaiseProgramError(program, node, "游标未打开!");
    if (!intoListMatches(node->arguments, rows.fieldCount()))
        RaiseProgramError(program, node, "游标参数不一致!");
    try {
        assignFetchedRow(node->arguments, rows);
        const std::int32_t status = rows.eof() ? -1 : 0;
        rows.next();
        setFetchStatus(program, status);
    } catch (const UserError& e) {
        RaiseProgramError(program, node, e.what(), e);
    }
}

void CursorClose(Tuser_fun* program, Tnode_rec* node) {
    cursorObject(program, node).client_dataset->close();
}

void CursorDeallocate(Tuser_fun* program, Tnode_rec* node) {
    Tvar_rec& cursor = findCursor(program, node);
    cursor.cursor_node->select_object->client_dataset->close();
    cursor.cursor_state = 2;
}

std::int32_t CopyInsertSelectRows(Tuser_fun*, Tnode_rec* node) {
    Tcmd_rec* command = node ? node->command_object : nullptr;
    if (!command || !command->command) return 0;
    Tsql_rec* probe = command->target_probe;
    if (!probe || !probe->client_dataset || !probe->sql_dataset) return 0;
    fb::Connection* target = probe->sql_dataset->connection();
    if (!target) throw InterpreterError("数据库未定义:" + command->target_database_name);
    dataset::DataSet& targetRows = *probe->client_dataset;
    ClosedAtEnd closeTarget(targetRows);
    const fb::ResultSet source = command->command->open();
    targetRows.open();
    if (targetRows.fieldCount() != static_cast<int>(source.fields.size()))
        throw InterpreterError("来源字段与插入字段不匹配!");
    std::int32_t copied = 0;
    // Each row is applied on its own, so a failure keeps the rows applied before it.
    for (const fb::Row& row : source.rows) {
        appendRow(targetRows, source.fields, row);
        targetRows.applyUpdates(*target);
        ++copied;
    }
    return copied;
}

SqlLayer& FirebirdSqlLayer() {
    static FirebirdSql layer;
    return layer;
}
