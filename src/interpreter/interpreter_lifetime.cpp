// Start and end of the interpreter's run-wide state.
#include "interpreter/interpreter_lifetime.h"

#include "interpreter/builtin_procedures.h"
#include "interpreter/registry.h"
#include "interpreter/sql_layer.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"

void StartInterpreter() { InterpreterSql = &FirebirdSqlLayer(); }

std::string EndInterpreter() {
    // Registry entries are freed first and their unaccounted text is kept for the return. Array
    // rows go before the arrays, and connections are cleared last.
    std::string unfreed = FreeAllFunRecs();
    FreeStatementPool();
    FreeAllArrayRows();
    FreeAllArrays();
    CurrentConnection = nullptr;
    ConnectionList.clear();
    return unfreed;
}
