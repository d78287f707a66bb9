// The table of built-ins and the calling convention shared by all of them.
#include "interpreter/builtins.h"

#include <algorithm>
#include <cctype>

#include "interpreter/assign.h"
#include "interpreter/builtin_database.h"
#include "interpreter/builtin_dates.h"
#include "interpreter/builtin_procedures.h"
#include "interpreter/builtin_text.h"
#include "interpreter/error.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/ascii_case.h"

namespace {

constexpr std::uint8_t F = BuiltinKind::Function;
constexpr std::uint8_t P = BuiltinKind::Procedure;
constexpr int kUnchecked = -1;

// Functions first, then procedures, each in the order of its published table. Several
// messages name another built-in: users know them in that wording, so they stay.
constexpr BuiltinEntry kBuiltins[] = {
    {"isnull", F, 2, 2, "isnull函数传入的参数不足!", "isnull函数传入的参数过多!", BuiltinIsnull},
    {"coalesce", F, 2, 2, "isnull函数传入的参数不足!", "isnull函数传入的参数过多!", BuiltinIsnull},
    {"isdate", F, 1, 1, "isdate函数传入的参数不足!", "isdate函数传入的参数过多!", BuiltinIsdate},
    {"left", F, 2, 2, "left函数传入的参数不足!", "left函数传入的参数过多!", BuiltinLeft},
    {"right", F, 2, 2, "left函数传入的参数不足!", "isnull函数传入的参数过多!", BuiltinRight},
    {"trim", F, 1, 1, "trim函数传入的参数不足!", "trim函数传入的参数过多!", BuiltinTrim},
    {"ltrim", F, 1, 1, "trim函数传入的参数不足!", "trim函数传入的参数过多!", BuiltinLtrim},
    {"rtrim", F, 1, 1, "trim函数传入的参数不足!", "trim函数传入的参数过多!", BuiltinRtrim},
    {"upper", F, 1, 1, "upper函数传入的参数不足!", "upper函数传入的参数过多!", BuiltinUpper},
    {"lower", F, 1, 1, "lower函数传入的参数不足!", "lower函数传入的参数过多!", BuiltinLower},
    {"ceiling", F, 1, 1, "ceiling函数传入的参数不足!", "ceiling函数传入的参数过多!",
     BuiltinCeiling},
    {"floor", F, 1, 1, "floor函数传入的参数不足!", "floor函数传入的参数过多!", BuiltinFloor},
    {"isnumeric", F, 1, 1, "isnumeric函数传入的参数不足!", "isnumeric函数传入的参数过多!",
     BuiltinIsnumeric},
    {"substring", F, 3, 3, "substring函数传入的参数不足!", "substring函数传入的参数过多!",
     BuiltinSubstring},
    {"replace", F, 3, 3, "repalce函数传入的参数不足!", "repalce函数传入的参数过多!",
     BuiltinReplace},
    {"Len", F, 1, 1, "Len函数传入的参数不足!", "Len函数传入的参数过多!", BuiltinLen},
    {"datalength", F, 1, 1, "Len函数传入的参数不足!", "Len函数传入的参数过多!", BuiltinDatalength},
    {"charindex", F, 2, 3, "charindex函数传入的参数不足!", "charindex函数传入的参数过多!",
     BuiltinCharindex},
    {"dateadd", F, 3, 3, "dateadd函数传入的参数不足!", "dateadd函数传入的参数过多!",
     BuiltinDateadd},
    {"cast", F, 2, 2, "cast函数传入的参数不足!", "cast函数传入的参数过多!", BuiltinCast},
    {"convert", F, 3, 3, "convert函数传入的参数不足!", "convert函数传入的参数过多!",
     BuiltinConvert},
    {"Char", F, 1, 1, "Char函数传入的参数不足!", "Char函数传入的参数过多!", BuiltinChar},
    {"cursor_status", F, 0, kUnchecked, nullptr, nullptr, BuiltinCursorStatus},
    {"getdate", F, 0, kUnchecked, nullptr, nullptr, BuiltinGetdate},
    {"object_id", F, 1, 1, "object_id函数传入的参数不足!", "object_id函数传入的参数过多!",
     BuiltinObjectId},
    {"exec", F, 1, 1, "exec函数传入的参数不足!", "exec函数传入的参数过多!", BuiltinExec, false},
    {"exec_cmd", F, 1, kUnchecked, "exec_cmd函数传入的参数不足!", nullptr, BuiltinExecCmd, false},
    {"exec_sql", F, 1, kUnchecked, "exec_sql函数传入的参数不足!", nullptr, BuiltinExecSql, false},
    {"sp_executesql", F, 1, kUnchecked, "exec函数传入的参数不足!", nullptr, BuiltinSpExecutesql,
     false},
    {"sp_id", F, 0, kUnchecked, nullptr, nullptr, BuiltinSpId},
    {"Round", F, 2, 3, "Round()函数传入的参数不足!", "Round()函数传入的参数过多!", BuiltinRound},
    {"abs", F, 1, 1, "Abs函数传入的参数不足!", "Abs函数传入的参数过多!", BuiltinAbs},
    {"datediff", F, 3, 3, "datediff函数传入的参数不足!", "datediff函数传入的参数过多!",
     BuiltinDatediff},
    {"datepart", F, 2, 2, "datepart函数传入的参数不足!", "convert函数传入的参数过多!",
     BuiltinDatepart},

    {"raiserror", P, 3, 3, "raiserror函数传入的参数不足!", "raiserror函数传入的参数过多!",
     BuiltinRaiserror},
    {"print", P, 0, kUnchecked, nullptr, nullptr, BuiltinPrint},
    // A missing second or third argument has a message of its own, raised by the body.
    {"array_create", P, 1, 3, "array_create函数传入的参数不足!", "array_create过程传入的参数过多!",
     BuiltinArrayCreate},
    {"array_add", P, 2, kUnchecked, "array_add函数传入的参数不足!", nullptr, BuiltinArrayAdd},
    // Too many arguments are found only once the row's values have been handed out.
    {"array_index", P, 2, kUnchecked, "array_index函数传入的参数不足!", nullptr, BuiltinArrayIndex},
    {"array_delete", P, 0, kUnchecked, nullptr, nullptr, BuiltinArrayDelete},
    {"array_free", P, 1, 1, "array_free函数传入的参数不足!", "array_free过程传入的参数过多!",
     BuiltinArrayFree},
};

}  // namespace

const BuiltinEntry* FindBuiltin(std::string_view name) {
    for (const BuiltinEntry& entry : kBuiltins)
        if (rtl::sameAsciiNoCase(entry.name, name)) return &entry;
    return nullptr;
}

int WholeNumberOf(const Tdata_rec* value) {
    int number = 0;
    rtl::tryTextToInteger(ValueToText(value), number);
    return number;
}

void CallBuiltin(const BuiltinEntry& entry, Tvar_rec* arguments, Tdata_rec* result) {
    // A function that produces a value does nothing, count checks included, without a result.
    if (entry.kind == BuiltinKind::Function && entry.produces_value && !result) return;
    const int count = ChainLength(arguments);
    if (count < entry.min_arguments) throw InterpreterError(entry.too_few);
    if (entry.max_arguments >= 0 && count > entry.max_arguments)
        throw InterpreterError(entry.too_many);
    entry.body(arguments, result);
}
