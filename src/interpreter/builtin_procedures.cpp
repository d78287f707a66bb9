// The built-in procedures of the language.
#include "interpreter/builtin_procedures.h"

#include <cmath>
#include <cstdint>

#include "foundation/param_procs.h"
#include "interpreter/assign.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"

namespace {

// A cursor prints the parameters of its query, found through the variable it was read from.
std::string cursorListing(const Tvar_rec& argument) {
    const auto* source = static_cast<const Tvar_rec*>(argument.out_target);
    if (!source || !CurrentFunRec || !CurrentFunRec->program) return {};
    Tuser_fun* program = CurrentFunRec->program.get();
    const Tvar_rec* cursor =
        FindVariable(program, source->name, program->variables, false, nullptr);
    if (!cursor || !cursor->cursor_node || !cursor->cursor_node->select_object) return {};
    const Tsql_rec* object = cursor->cursor_node->select_object;
    if (!object->sql_dataset) return {};
    std::string listing;
    DumpParams(&object->sql_dataset->params(), listing);
    return listing;
}

std::string printedText(const Tvar_rec& value) {
    switch (value.type_code) {
        case TypeCode::Cursor: return cursorListing(value);
        case TypeCode::Numeric:
        case TypeCode::Char:
        case TypeCode::Varchar:
        case TypeCode::Float:
        case TypeCode::Datetime: return ValueToText(&value);
        default: return {};  // bool, null and the rest print nothing
    }
}

}  // namespace

void BuiltinPrint(Tvar_rec* arguments, Tdata_rec*) {
    DebugWindow* output = OutputControl;
    if (!output) return;
    if (arguments) {
        if (arguments->type_code == TypeCode::Integer) {
            const auto whole = static_cast<std::int64_t>(std::floor(arguments->number_value));
            output->PrintInteger(static_cast<std::int32_t>(whole));
        } else {
            const std::string text = printedText(*arguments);
            if (!text.empty()) output->PrintText(text);
        }
    }
    output->ProcessEvents();
}
