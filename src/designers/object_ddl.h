// What the generator, exception and external-function dialogs read from the catalog and the
// statements their "确定" hands over. No widgets: tests drive "确定" headless through these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_error.h"

namespace fb {
class Connection;
}

// Input that "确定" refuses: shown as a warning, the dialog stays open with the user's input.
class InputWarning : public UserError {
public:
    using UserError::UserError;
};

// Hands one statement over: true when it ran or went to an editor tab, false without a
// connection; a database error is raised after its transaction was rolled back.
using StatementHandOver = std::function<bool(const std::string& sql)>;
// Puts a statement into a new editor tab without running it.
using SqlTabOpener = std::function<void(const std::string& sql)>;

// ExecuteInTransaction with the dialogs' "only SQL" choice: with onlySql the statement opens
// in a new editor tab and the answer is true.
bool HandOverStatement(fb::Connection* connection, const std::string& sql, bool onlySql,
                       const SqlTabOpener& openSqlTab);

// Every name below is a catalog name: exact, blanks cut. An empty name is a new object.

struct GeneratorFields {
    std::string name;
    std::int64_t value = 0;
    std::string description;
};

// Throws UserError "对象不存在:" and the name when the generator is gone.
GeneratorFields ReadGenerator(fb::Connection& connection, const std::string& name);
// GEN_ID(name, 0): the value the generator has now.
std::int64_t ReadGeneratorValue(fb::Connection& connection, const std::string& name);

// "确定" of the generator dialog: CREATE for a new generator, then RESTART when the value
// changed, then COMMENT ON when the description changed. Returns how many statements were
// handed over; `stored` follows what succeeded.
int ApplyGenerator(GeneratorFields& stored, const std::string& typedName, std::int64_t value,
                   const std::string& description, int dialect,
                   const StatementHandOver& handOver);

struct ExceptionFields {
    std::string name;
    std::string message;
    std::string description;
};

ExceptionFields ReadException(fb::Connection& connection, const std::string& name);

// "确定" of the exception dialog: CREATE, or ALTER when the message changed; then COMMENT ON
// when the description changed.
int ApplyException(ExceptionFields& stored, const std::string& typedName,
                   const std::string& message, const std::string& description, int dialect,
                   const StatementHandOver& handOver);

// One row of the argument grid, with the grid's field names and texts.
struct FunctionArgument {
    std::string param_type;
    std::string param_ref;        // "value", "reference", "descriptor", "blob descriptor"
    std::string param_out = "N";  // "Y" for the returned one

    bool operator==(const FunctionArgument&) const = default;
};

struct FunctionFields {
    std::string name;
    std::string description;
    std::string entryPoint;
    std::string module;
    int returnArgument = 0;
    std::vector<FunctionArgument> arguments;
};

// A function that is not in the catalog reads as empty texts and no arguments.
FunctionFields ReadExternalFunction(fb::Connection& connection, const std::string& name);

// The argument part of DECLARE EXTERNAL FUNCTION: the arguments, CR LF, " RETURNS " and the
// returned one. Throws UserError when no row or more than one row is returned, or when a
// type or mechanism is not one DDL can take.
std::string BuildArgumentList(const std::vector<FunctionArgument>& arguments);

// "确定" of the external-function dialog: DECLARE a new function, or ALTER the entry point and
// module of an existing one (its arguments cannot change).
int ApplyExternalFunction(FunctionFields& stored, const std::string& typedName,
                          const std::string& entryPoint, const std::string& module,
                          const std::vector<FunctionArgument>& arguments, int dialect,
                          const StatementHandOver& handOver);
