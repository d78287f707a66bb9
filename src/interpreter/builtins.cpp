// The table of built-ins and the calling convention shared by all of them.
#include "interpreter/builtins.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "interpreter/builtin_procedures.h"
#include "interpreter/error.h"

namespace {

// Functions first, then procedures, each in the order of its published table.
constexpr BuiltinEntry kBuiltins[] = {
    {"print", BuiltinKind::Procedure, 0, -1, nullptr, nullptr, BuiltinPrint},
};

bool sameWord(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

int countArguments(const Tvar_rec* arguments) {
    int count = 0;
    for (; arguments; arguments = arguments->next) ++count;
    return count;
}

}  // namespace

const BuiltinEntry* FindBuiltin(std::string_view name) {
    for (const BuiltinEntry& entry : kBuiltins)
        if (sameWord(entry.name, name)) return &entry;
    return nullptr;
}

void CallBuiltin(const BuiltinEntry& entry, Tvar_rec* arguments, Tdata_rec* result) {
    if (entry.kind == BuiltinKind::Function && !result) return;
    const int count = countArguments(arguments);
    if (count < entry.min_arguments) throw InterpreterError(entry.too_few);
    if (entry.max_arguments >= 0 && count > entry.max_arguments)
        throw InterpreterError(entry.too_many);
    entry.body(arguments, result);
}
