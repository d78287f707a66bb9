// The report function library, its functions and its registration.
#include "foundation/report_functions.h"

#include <memory>

#include "foundation/dm_data.h"
#include "foundation/text_procs.h"
#include "platform/fb/connection.h"
#include "platform/fb/field_def.h"
#include "platform/fb/stored_proc.h"
#include "platform/user_error.h"

namespace {

// The order must match kFunctions: indexOf returns a position in that table, and Evaluate switches
// on these names as positions.
enum FunctionIndex {
    get_field_value,
    get_sql_value,
    getvalue,
    get_check_user,
    get_check_date,
    get_check_remark,
    get_check_logo,
    get_field_value_ext,
    fieldexists,
    wrap,
    replace,
};

const ReportFunctionInfo kFunctions[] = {
    {"get_field_value", "获取对应表相关行字段值:表,行号,返回字段"},
    {"get_sql_value", "获取对应表相关行字段值"},
    {"getvalue", "获取变量"},
    {"get_check_user", "获取审核用户名"},
    {"get_check_date", "获取审核日期"},
    {"get_check_remark", "获取审核备注"},
    {"get_check_logo", "获取审核签名"},
    {"get_field_value_ext",
     "获取对应表相关行字段值:表,[索引名称;[索引名称]],[索引值;[索引值]],返回字段"},
    {"fieldexists", "检测字段是否存在"},
    {"wrap", "换行"},
    {"replace", "替换"},
};

bool contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// The report evaluates an argument that looks like an expression before the function sees it.
bool isExpression(const std::string& argument) {
    // Each bracket only has to occur somewhere, in any order. "a]b[" counts as an expression; "(x"
    // does not.
    return (contains(argument, '[') && contains(argument, ']')) ||
           (contains(argument, '(') && contains(argument, ')'));
}

// The output named result, else the first output.
const fb::Param* answerOf(fb::Params& params) {
    // Inputs are skipped. An output named RESULT wins even after other outputs, and the result is
    // null when there is no output at all.
    const fb::Param* first = nullptr;
    for (const fb::Param& p : params) {
        if (p.direction == fb::ParamDirection::Input) continue;
        if (fb::sameNameNoCase(p.name, "RESULT")) return &p;
        if (!first) first = &p;
    }
    return first;
}

// Firebird has no "@" names: the procedure's inputs are rpt_id, param and result.
std::string runSqlValue(fb::Connection& master, const std::array<std::string, 4>& arguments) {
    fb::StoredProc procedure(&master);
    procedure.setProcedureName("RPT_SQL_VALUE");
    const char* const inputs[] = {"RPT_ID", "PARAM", "RESULT"};
    // Each input named RPT_ID, PARAM or RESULT, in any case, takes the first, second or third
    // argument. arguments[3] is not passed, and other inputs keep their values.
    for (fb::Param& p : procedure.params())
        for (int i = 0; i < 3; ++i)
            if (p.direction == fb::ParamDirection::Input && fb::sameNameNoCase(p.name, inputs[i]))
                p.setValue(fb::Value::text(arguments[i]));
    procedure.execProc();
    const fb::Param* answer = answerOf(procedure.params());
    // No output, or a null one, gives an empty text.
    return answer && !answer->value.isNull() ? answer->value.toText() : std::string();
}

std::string sqlValue(const std::array<std::string, 4>& arguments, const ReportCall& call) {
    try {
        // The caller's connection is preferred; the data module's master connection is the
        // fallback.
        fb::Connection* master = call.master ? call.master
                                             : (Dm_Data ? &Dm_Data->ado_cnt_master : nullptr);
        if (!master) throw UserError("主库未连接");
        return runSqlValue(*master, arguments);
    } catch (const UserError& e) {
        if (call.showError) call.showError(e.what());
        return {};
    }
}

std::unique_ptr<TRMDataAddinFunction>& registered() {
    // A function-local static is created on first use, and RegisterReportFunctions fills it.
    static std::unique_ptr<TRMDataAddinFunction> library;
    return library;
}

}  // namespace

TRMDataAddinFunction::TRMDataAddinFunction()
    : m_functions(std::begin(kFunctions), std::end(kFunctions)) {}

int TRMDataAddinFunction::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_functions.size(); ++i)
        if (fb::sameNameNoCase(m_functions[i].name, std::string(name))) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> TRMDataAddinFunction::Evaluate(int index,
                                                          std::array<std::string, 4> arguments,
                                                          const ReportCall& call) const {
    // Every argument that looks like an expression is evaluated first, even for functions that
    // ignore it, and only when the report gave an evaluator.
    for (std::string& argument : arguments)
        if (call.evaluate && isExpression(argument)) argument = call.evaluate(argument);
    switch (index) {
        case get_field_value:
        case getvalue:
        case get_check_user:
        case get_check_date:
        case get_check_remark:
        case get_field_value_ext:
        // These seven functions give an empty text whatever their arguments.
        case fieldexists: return std::string();
        case get_sql_value: return sqlValue(arguments, call);
        case get_check_logo: return std::nullopt;
        case wrap: return std::string("\r\n");
        case replace: return ReplaceAllNoCase(arguments[0], arguments[1], arguments[2]);
        // This covers the -1 from indexOf and anything from 11 up.
        default: return std::nullopt;
    }
}

void RegisterReportFunctions() {
    // A second call keeps the existing instance.
    if (!registered()) registered() = std::make_unique<TRMDataAddinFunction>();
}

// After this, pointers returned by RegisteredReportFunctions no longer point to a live library.
void UnregisterReportFunctions() { registered().reset(); }

const TRMDataAddinFunction* RegisteredReportFunctions() { return registered().get(); }

std::optional<std::string> CallReportFunction(std::string_view name,
                                              std::array<std::string, 4> arguments,
                                              const ReportCall& call) {
    const TRMDataAddinFunction* library = RegisteredReportFunctions();
    if (!library) return std::nullopt;
    const int index = library->indexOf(name);
    if (index < 0) return std::nullopt;
    // The arguments are moved in because Evaluate replaces expression arguments in its own copy.
    return library->Evaluate(index, std::move(arguments), call);
}
