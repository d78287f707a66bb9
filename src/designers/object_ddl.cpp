// Catalog reads and DDL of the generator, exception and external-function dialogs.
#include "designers/object_ddl.h"

#include <algorithm>

#include "foundation/catalog.h"
#include "foundation/ddl_text.h"
#include "foundation/field_type.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "workbench/script_runner.h"

namespace {

// Separates the argument list from RETURNS, and the declaration from its entry-point clause.
constexpr const char* kCrLf = "\r\n";

std::string cut(const std::string& text) { return std::string(rtl::trimBlanks(text)); }

// Reads only the first row, so callers must have checked that rows is not empty.
std::string textOf(const fb::ResultSet& rows, const char* field) {
    return cut(rows.rows.front().at(rows.fieldIndex(field)).toText());
}

// A null column reads as 0, and the wide integer is narrowed to int.
int integerOf(const fb::Row& row, const fb::ResultSet& rows, const char* field) {
    const fb::Value& value = row.at(rows.fieldIndex(field));
    return value.isNull() ? 0 : static_cast<int>(value.integerDigits());
}

// Thrown by ReadGenerator and ReadException when no user object has that name;
// ReadExternalFunction returns empty fields instead.
class ObjectMissingError : public UserError {
public:
    explicit ObjectMissingError(const std::string& name) : UserError("对象不存在:" + name) {}
};

// --- generators ---

std::string createGeneratorSql(const std::string& name, int dialect) {
    return "CREATE GENERATOR " + ObjectNameInSql(name, dialect);
}

// The value is written as plain decimal digits, so any int64 fits without quoting.
std::string restartGeneratorSql(const std::string& name, std::int64_t value, int dialect) {
    return "ALTER GENERATOR  " + ObjectNameInSql(name, dialect) + " RESTART WITH " +
           std::to_string(value);
}

// A description is the user's text: it goes into the statement only as a string literal.
std::string commentSql(const char* objectType, const std::string& name,
                       const std::string& description, int dialect) {
    // Callers pass "SEQUENCE" or "EXCEPTION" as objectType.
    return std::string("COMMENT ON ") + objectType + " " + ObjectNameInSql(name, dialect) +
           " IS " + SqlStringLiteral(description);
}

// Hands over the comment when the typed description differs from the stored one (blanks at
// either end aside); counts what was handed over.
int applyDescription(const char* objectType, const std::string& name, std::string& stored,
                     const std::string& typed, int dialect, const StatementHandOver& handOver) {
    // Trimmed text is compared, so stored "abc " against typed " abc" hands over nothing and
    // returns 0.
    if (cut(typed) == cut(stored)) return 0;
    // stored changes only when the hand-over reports success, yet the statement still counts as
    // handed over either way.
    if (handOver(commentSql(objectType, name, typed, dialect))) stored = cut(typed);
    return 1;
}

// --- exceptions ---

std::string createExceptionSql(const std::string& name, const std::string& message, int dialect) {
    return "CREATE EXCEPTION " + ObjectNameInSql(name, dialect) + " " + SqlStringLiteral(message);
}

std::string alterExceptionSql(const std::string& name, const std::string& message, int dialect) {
    return "ALTER EXCEPTION  " + ObjectNameInSql(name, dialect) + " " + SqlStringLiteral(message);
}

// --- external functions ---

const char* mechanismText(int mechanism) {
    // Codes outside 0..3 give "", which mechanismClause then treats as the default by-reference
    // mechanism.
    switch (mechanism) {
        case 0:
            return "value";
        case 1:
            return "reference";
        case 2:
            return "descriptor";
        case 3:
            return "blob descriptor";
        default:
            return "";
    }
}

// What the grid shows for a stored argument: its type as DDL writes it.
FunctionArgument storedArgument(const fb::Row& row, const fb::ResultSet& rows) {
    int length = integerOf(row, rows, "FIELD_CHARS");
    // A null or zero character length falls back to the byte length.
    if (length == 0) length = integerOf(row, rows, "FIELD_LENGTH");
    FunctionArgument argument;
    argument.param_type = FieldTypeText(
        integerOf(row, rows, "FIELD_TYPE"), integerOf(row, rows, "FIELD_SUB_TYPE"), length,
        integerOf(row, rows, "FIELD_PRECISION"), integerOf(row, rows, "FIELD_SCALE"));
    argument.param_ref = mechanismText(integerOf(row, rows, "MECHANISM"));
    return argument;
}

// Position p > 0 is the p-th argument; 0 is a value returned on its own, which the catalog
// keeps as the first argument row.
void markReturned(std::vector<FunctionArgument>& arguments, int returnArgument) {
    // Example: returnArgument 3 marks row index 2; 0 or a negative value marks row 0; a position
    // past the last row marks nothing.
    const std::size_t row = returnArgument > 0 ? static_cast<std::size_t>(returnArgument) - 1 : 0;
    if (row < arguments.size()) arguments[row].param_out = "Y";
}

// A type is written into DDL as typed, so it may hold only what type names are made of.
bool isTypeText(const std::string& type) {
    // Quotes and semicolons fail this test, so typed text cannot end the statement or open a
    // literal; an empty type passes, but BuildArgumentList skips blank types first.
    return std::all_of(type.begin(), type.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ' ' || c == '(' || c == ')' || c == ',';
    });
}

// The mechanism after " by ", or "" for the default (by reference).
std::string mechanismClause(const std::string& param_ref) {
    // Case is ignored: "Value" becomes " by value", and "Reference" adds no clause.
    const std::string mechanism = rtl::lowerAscii(cut(param_ref));
    if (mechanism.empty() || mechanism == "reference") return {};
    if (mechanism != "value" && mechanism != "descriptor" && mechanism != "blob descriptor")
        throw UserError("传输方式不合法:" + param_ref);
    return " by " + mechanism;
}

std::string argumentItem(const FunctionArgument& argument) {
    const std::string type = cut(argument.param_type);
    if (!isTypeText(type)) throw UserError("参数类型不合法:" + type);
    return type + mechanismClause(argument.param_ref);
}

std::string entryAndModule(const std::string& entryPoint, const std::string& module) {
    return "  ENTRY_POINT " + SqlStringLiteral(entryPoint) + "  MODULE_NAME " +
           SqlStringLiteral(module) + ";";
}

// Called with already-trimmed text, so a module of blanks counts as empty.
void checkEntryAndModule(const std::string& entryPoint, const std::string& module) {
    if (entryPoint.empty()) throw InputWarning("调用函数不能为空!");
    if (module.empty()) throw InputWarning("动态库名不能为空!");
    // The server adds the platform's suffix itself.
    if (module.find('.') != std::string::npos) throw InputWarning("动态库名不需要输入后缀!");
}

}  // namespace

bool HandOverStatement(fb::Connection* connection, const std::string& sql, bool onlySql,
                       const SqlTabOpener& openSqlTab) {
    // Execution runs in its own transaction and returns its success; in SQL-only mode the text
    // opens in a tab and counts as success, so callers update their stored fields as if it ran.
    if (!onlySql) return ExecuteInTransaction(connection, sql, nullptr);
    openSqlTab(sql);
    return true;
}

GeneratorFields ReadGenerator(fb::Connection& connection, const std::string& name) {
    const fb::ResultSet rows = catalog::ReadByName(connection,
                                          "select RDB$DESCRIPTION DESCRIPTION from RDB$GENERATORS "
                                          "where RDB$SYSTEM_FLAG=0 and RDB$GENERATOR_NAME=:name",
                                          name);
    if (rows.rows.empty()) throw ObjectMissingError(name);
    // The current value comes from a second query rather than from the catalog row.
    return {name, ReadGeneratorValue(connection, name), textOf(rows, "DESCRIPTION")};
}

std::int64_t ReadGeneratorValue(fb::Connection& connection, const std::string& name) {
    // The dialect decides how ObjectNameInSql quotes the name, so the query is parsed with the
    // same dialect.
    const int dialect = connection.databaseDialect();
    fb::Query query(&connection,
                    "select GEN_ID(" + ObjectNameInSql(name, dialect) + ", 0) from RDB$DATABASE");
    query.setDialect(dialect);
    // GEN_ID with an increment of 0 reads the value without advancing it; RDB$DATABASE has one
    // row, so front() of front() is that value.
    return query.open().rows.front().front().integerDigits();
}

int ApplyGenerator(GeneratorFields& stored, const std::string& typedName, std::int64_t value,
                   const std::string& description, int dialect,
                   const StatementHandOver& handOver) {
    if (value <= 0) throw InputWarning("当前数值必需大于0");
    // An empty stored name marks a generator not yet created.
    const bool isNew = stored.name.empty();
    const std::string name = isNew ? ObjectNameFromTyped(typedName) : stored.name;
    // Both statements are built first, so a name SQL cannot take stops before anything runs.
    const std::string create = createGeneratorSql(name, dialect);
    const std::string restart = restartGeneratorSql(name, value, dialect);
    int handedOver = 0;
    if (isNew) {
        ++handedOver;
        // The name is kept only after a successful CREATE, so a failed one is tried again on the
        // next apply.
        if (handOver(create)) stored.name = name;
    }
    // RESTART is handed over only when the typed value differs from the stored one, also right
    // after a CREATE.
    if (value != stored.value) {
        ++handedOver;
        if (handOver(restart)) stored.value = value;
    }
    // The count is every statement handed over, including the COMMENT when the description
    // changed.
    return handedOver +
           applyDescription("SEQUENCE", name, stored.description, description, dialect, handOver);
}

ExceptionFields ReadException(fb::Connection& connection, const std::string& name) {
    const fb::ResultSet rows =
        catalog::ReadByName(connection,
                   "select RDB$MESSAGE MESSAGE, RDB$DESCRIPTION DESCRIPTION from RDB$EXCEPTIONS "
                   "where RDB$SYSTEM_FLAG=0 and RDB$EXCEPTION_NAME=:name",
                   name);
    if (rows.rows.empty()) throw ObjectMissingError(name);
    return {name, textOf(rows, "MESSAGE"), textOf(rows, "DESCRIPTION")};
}

int ApplyException(ExceptionFields& stored, const std::string& typedName,
                   const std::string& message, const std::string& description, int dialect,
                   const StatementHandOver& handOver) {
    // The message is checked before anything is handed over; blanks alone count as empty.
    if (cut(message).empty()) throw InputWarning("异常提示不能为空!");
    const bool isNew = stored.name.empty();
    const std::string name = isNew ? ObjectNameFromTyped(typedName) : stored.name;
    int handedOver = 0;
    if (isNew) {
        ++handedOver;
        // A new exception is created with its message in one statement, so no ALTER follows.
        if (handOver(createExceptionSql(name, message, dialect))) {
            stored.name = name;
            stored.message = message;
        }
    } else if (cut(message) != cut(stored.message)) {
        ++handedOver;
        if (handOver(alterExceptionSql(name, message, dialect))) stored.message = message;
    }
    return handedOver +
           applyDescription("EXCEPTION", name, stored.description, description, dialect, handOver);
}

FunctionFields ReadExternalFunction(fb::Connection& connection, const std::string& name) {
    FunctionFields fields;
    const fb::ResultSet function = catalog::ReadByName(
        connection,
        "select RDB$DESCRIPTION DESCRIPTION, RDB$MODULE_NAME MODULE_NAME, "
        "RDB$ENTRYPOINT ENTRYPOINT, RDB$RETURN_ARGUMENT RETURN_ARGUMENT from RDB$FUNCTIONS "
        "where RDB$SYSTEM_FLAG=0 and RDB$FUNCTION_NAME=:name",
        name);
    // An unknown name yields fields with an empty name, which ApplyExternalFunction treats as a
    // new declaration.
    if (function.rows.empty()) return fields;
    fields.name = name;
    fields.description = textOf(function, "DESCRIPTION");
    fields.entryPoint = textOf(function, "ENTRYPOINT");
    fields.module = textOf(function, "MODULE_NAME");
    fields.returnArgument = integerOf(function.rows.front(), function, "RETURN_ARGUMENT");
    // Ordering by position keeps the row index equal to position minus one, which markReturned
    // relies on.
    const fb::ResultSet arguments =
        catalog::ReadByName(connection,
                   "select RDB$FIELD_TYPE FIELD_TYPE, RDB$FIELD_SUB_TYPE FIELD_SUB_TYPE, "
                   "RDB$MECHANISM MECHANISM, RDB$FIELD_SCALE FIELD_SCALE, "
                   "RDB$FIELD_PRECISION FIELD_PRECISION, RDB$CHARACTER_LENGTH FIELD_CHARS, "
                   "RDB$FIELD_LENGTH FIELD_LENGTH from RDB$FUNCTION_ARGUMENTS "
                   "where RDB$FUNCTION_NAME=:name order by RDB$ARGUMENT_POSITION",
                   name);
    for (const fb::Row& row : arguments.rows)
        fields.arguments.push_back(storedArgument(row, arguments));
    markReturned(fields.arguments, fields.returnArgument);
    return fields;
}

std::string BuildArgumentList(const std::vector<FunctionArgument>& arguments) {
    std::string list;
    std::string returned;
    for (const FunctionArgument& argument : arguments) {
        // Rows with a blank type are skipped, so empty grid rows add nothing.
        if (cut(argument.param_type).empty()) continue;
        const std::string item = argumentItem(argument);
        // Example: inputs INTEGER and INTEGER with an output DOUBLE PRECISION by value give
        // "INTEGER , INTEGER", CRLF, " RETURNS DOUBLE PRECISION by value".
        if (argument.param_out != "Y") {
            list += (list.empty() ? "" : " , ") + item;
        } else if (returned.empty()) {
            returned = item;
        } else {
            // A second row marked "Y" throws; none marked throws below, so exactly one is
            // required.
            throw UserError("只能设置一个返回参数!");
        }
    }
    if (returned.empty()) throw UserError("必需设置一个返回参数!");
    return list + kCrLf + " RETURNS " + returned;
}

int ApplyExternalFunction(FunctionFields& stored, const std::string& typedName,
                          const std::string& entryPoint, const std::string& module,
                          const std::vector<FunctionArgument>& arguments, int dialect,
                          const StatementHandOver& handOver) {
    const std::string entry = cut(entryPoint);
    const std::string library = cut(module);
    // Entry point and module are checked before anything is handed over, for new and existing
    // functions alike.
    checkEntryAndModule(entry, library);
    if (!stored.name.empty()) {
        // Only entry point and module can change for an existing function; the arguments passed in
        // are not compared or used here.
        if (entry == stored.entryPoint && library == stored.module) return 0;
        if (handOver("ALTER EXTERNAL FUNCTION  " + ObjectNameInSql(stored.name, dialect) +
                     entryAndModule(entry, library))) {
            stored.entryPoint = entry;
            stored.module = library;
        }
        return 1;
    }
    // The argument list is built and checked before anything is handed over, so a bad type,
    // mechanism or return count stops the apply.
    const std::string argumentList = BuildArgumentList(arguments);
    const std::string name = ObjectNameFromTyped(typedName);
    if (handOver("DECLARE EXTERNAL FUNCTION " + ObjectNameInSql(name, dialect) + " " +
                 argumentList + kCrLf + entryAndModule(entry, library))) {
        // Fields are stored only after a successful DECLARE, so a failed one is declared again on
        // the next apply.
        stored.name = name;
        stored.entryPoint = entry;
        stored.module = library;
    }
    return 1;
}
