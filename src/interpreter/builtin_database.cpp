// The built-ins that reach the database or run dynamic text.
#include "interpreter/builtin_database.h"

#include "foundation/globals.h"
#include "interpreter/assign.h"
#include "interpreter/builtins.h"
#include "interpreter/calls.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/exec_templates.h"
#include "interpreter/executor.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"

namespace {

// The name goes as a parameter, so a quote in it is just a character of the name. The cast
// gives the parameter a type of its own: compared as the column's CHAR(31), a longer name
// would fail with a truncation error instead of matching nothing.
constexpr const char* kTableQuery =
    "select 1 name from rdb$relations WHERE rdb$relation_type=0    AND rdb$system_flag=0 and "
    "lower(rdb$relation_name)=lower(cast(:table_name as varchar(255)))";
// No table name is this long (Firebird allows 63 characters), and a longer one would not fit
// the cast above.
constexpr std::size_t kMaxTableNameBytes = 255;

void setInteger(Tdata_rec* result, std::int32_t value) {
    result->type_code = TypeCode::Integer;
    result->number_value = value;
    result->null_flag = 0;
}

bool userTableExists(fb::Connection* connection, const std::string& name) {
    if (!connection) throw InterpreterError("数据库未定义:");
    if (name.empty() || name.size() > kMaxTableNameBytes) return false;
    fb::Query query(connection, kTableQuery);
    query.params().byName("table_name").setValue(fb::Value::text(name));
    return !query.open().rows.empty();
}

// ---- nesting of dynamic texts ----

int ExecNestingDepth = 0;

// A text that runs itself through exec would otherwise recurse until the stack overflows.
class ExecNestingGuard {
public:
    ExecNestingGuard() {
        if (ExecNestingDepth >= kMaxExecNesting) throw InterpreterError(kExecNestingTooDeep);
        ++ExecNestingDepth;
    }
    ~ExecNestingGuard() { --ExecNestingDepth; }
    ExecNestingGuard(const ExecNestingGuard&) = delete;
    ExecNestingGuard& operator=(const ExecNestingGuard&) = delete;
};

// The i-th value takes the name of the statement's i-th parameter, as far as both lists go.
// The first value left without a parameter, or null.
Tvar_rec* nameAfterParameters(const fb::Params& parameters, Tvar_rec* values) {
    for (const fb::Param& parameter : parameters) {
        if (!values) return nullptr;
        values->name = parameter.name;
        values = values->next;
    }
    return values;
}

// Outputs are counted from 0 among the arguments left after the values; only those with the
// out flag receive the field of their index. Without a row they keep their values, as the
// variables of a select's assignments do.
void copyOutputs(Tvar_rec* outputs, dataset::DataSet& rows) {
    if (!rows.active() || rows.isEmpty()) return;
    rows.first();  // a result page may have walked the rows
    int index = 0;
    for (Tvar_rec* output = outputs; output && index < rows.fieldCount();
         output = output->next, ++index)
        if (output->out_flag && output->out_target)
            AssignField(output->out_target, &rows.value(index));
}

}  // namespace

void BuiltinObjectId(Tvar_rec* arguments, Tdata_rec* result) {
    setInteger(result, userTableExists(CurrentConnection, ValueToText(arguments)) ? 1 : 0);
}

void BuiltinExec(Tvar_rec* arguments, Tdata_rec*) {
    ExecNestingGuard nesting;
    RowsTotal = 0;
    RunScriptText(ValueToText(arguments), CurrentConnection, nullptr, false);
}

void BuiltinExecCmd(Tvar_rec* arguments, Tdata_rec*) {
    TemplateRun command(NodeKind::Command);
    command.setStatementText(ValueToText(arguments));
    Tvar_rec* values = arguments->next;
    nameAfterParameters(command.parameters(), values);
    RowsTotal = 0;
    command.run(values);
}

// The outputs are written only after the select succeeded: a failed select's error reaches the
// caller, and its outputs keep their values.
void BuiltinExecSql(Tvar_rec* arguments, Tdata_rec*) {
    TemplateRun select(NodeKind::Select);
    select.setStatementText(ValueToText(arguments));
    Tvar_rec* values = arguments->next;
    Tvar_rec* outputs = nameAfterParameters(select.parameters(), values);
    RowsTotal = 0;
    select.run(values);
    copyOutputs(outputs, *select.selectObject()->client_dataset);
}

void BuiltinSpExecutesql(Tvar_rec* arguments, Tdata_rec*) {
    ExecNestingGuard nesting;
    std::string text = ValueToText(arguments);
    Tvar_rec* values = nullptr;
    if (Tvar_rec* declarations = ChainElement(arguments, 1)) {
        text = "create procedure temp_procedure (" + ValueToText(declarations) + ") as " + text;
        values = declarations->next;
    }
    RowsTotal = 0;
    RunScriptText(text, CurrentConnection, values, true);
}

void BuiltinSpId(Tvar_rec*, Tdata_rec* result) { setInteger(result, SpidValue); }

bool TableExists(Tuser_fun*, const std::string&) { return false; }
