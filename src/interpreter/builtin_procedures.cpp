// The built-in procedures of the language and the array store.
#include "interpreter/builtin_procedures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/param_procs.h"
#include "interpreter/assign.h"
#include "interpreter/builtins.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"
#include "platform/rtl/ascii_case.h"

namespace {

// Counts the arrays created in the run; an array's id is this count before it, plus 2.
int ArrayNumber = 0;

// ---- print ----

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
        case TypeCode::Cursor:
            return cursorListing(value);
        case TypeCode::Numeric:
        case TypeCode::Char:
        case TypeCode::Varchar:
        case TypeCode::Float:
        case TypeCode::Datetime:
            return ValueToText(&value);
        default:
            return {};  // bool, null and the rest print nothing
    }
}

// The floor of an integer value; one beyond the integer type fails instead of printing
// another number than the one the database would receive.
std::int64_t printedInteger(long double value) {
    return static_cast<std::int64_t>(CheckedInteger(std::floor(value)));
}

// ---- arrays ----

int rowNumberOf(const Tvar_rec* index) {
    const long double row = std::floor(index->number_value);
    return row > INT32_MAX ? INT32_MAX : static_cast<int>(row);
}

// The index argument carries a row number back to the caller's variable.
void setRowNumber(Tvar_rec* index, int rowNumber) {
    index->type_code = TypeCode::Integer;
    index->number_value = rowNumber;
    index->null_flag = 0;
}

Tarray_rec* existingArray(const Tvar_rec* name, const char* missingMessage) {
    Tarray_rec* array = FindArray(name->text);
    if (!array) throw InterpreterError(missingMessage + name->text);
    return array;
}

Tarray_data* newRow(Tarray_rec& array) {
    auto row = std::make_unique<Tarray_data>();
    row->values.resize(static_cast<std::size_t>(array.value_num));
    row->array_id = array.id;
    row->row_number = ++array.row_count;
    ArrayRowList().push_back(std::move(row));
    return ArrayRowList().back().get();
}

// Values beyond the row's width are ignored; too few fail, keeping those already stored.
void storeValues(const Tarray_rec& array, Tarray_data& row, const Tvar_rec* values) {
    int given = 0;
    for (; values; values = values->next, ++given)
        if (given < array.value_num)
            row.values[static_cast<std::size_t>(given)] = ValueToText(values);
    if (given < array.value_num)
        throw InterpreterError("传入的值的个数与定义的不一致,实际/定义:" + std::to_string(given) +
                               "/" + std::to_string(array.value_num));
}

// Literal arguments take part as keys but cannot carry a value back: only variables and
// temporaries receive one.
void receiveValue(Tvar_rec* argument, const std::string& value) {
    if (argument->token_kind == TokenKind::Identifier) AssignText(argument, value);
}

void handOutValues(const Tarray_data& row, Tvar_rec* receivers) {
    for (const std::string& value : row.values) {
        if (!receivers) return;
        receiveValue(receivers, value);
        receivers = receivers->next;
    }
    if (receivers) throw InterpreterError("array_index过程传入的参数过多!");
}

}  // namespace

std::vector<std::unique_ptr<Tarray_rec>>& ArrayList() {
    static std::vector<std::unique_ptr<Tarray_rec>> arrays;
    return arrays;
}

std::vector<std::unique_ptr<Tarray_data>>& ArrayRowList() {
    static std::vector<std::unique_ptr<Tarray_data>> rows;
    return rows;
}

Tarray_rec* FindArray(std::string_view name) {
    const std::string lowered = rtl::lowerAscii(std::string(name));
    for (const auto& array : ArrayList())
        if (array->name == lowered && !array->freed) return array.get();
    return nullptr;
}

Tarray_data* FindArrayRow(const Tarray_rec& array, int rowNumber) {
    const auto& rows = ArrayRowList();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if ((*row)->array_id == array.id && (*row)->row_number == rowNumber) return row->get();
    return nullptr;
}

Tarray_data* FindArrayRowByKeys(const Tarray_rec& array, const Tvar_rec* keys) {
    std::vector<std::string> keyTexts;
    for (; keys && static_cast<int>(keyTexts.size()) < array.key_num; keys = keys->next)
        keyTexts.push_back(ValueToText(keys));
    const auto& rows = ArrayRowList();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if ((*row)->array_id != array.id) continue;
        if (std::equal(keyTexts.begin(), keyTexts.end(), (*row)->values.begin())) return row->get();
    }
    return nullptr;
}

void FreeArray(Tarray_rec* array) {
    if (!array) return;
    array->freed = 1;
    const std::int32_t id = array->id;
    std::erase_if(ArrayRowList(), [id](const auto& row) { return row->array_id == id; });
    std::erase_if(ArrayList(), [array](const auto& entry) { return entry.get() == array; });
}

void FreeAllArrays() {
    ArrayList().clear();
    ArrayNumber = 0;
}

void FreeAllArrayRows() { ArrayRowList().clear(); }

void BuiltinRaiserror(Tvar_rec* arguments, Tdata_rec*) {
    RaiseRuntimeError(nullptr, nullptr, ValueToText(arguments));
}

void BuiltinPrint(Tvar_rec* arguments, Tdata_rec*) {
    DebugWindow* output = OutputControl;
    if (!output) return;
    if (arguments) {
        if (arguments->type_code == TypeCode::Integer) {
            output->PrintInteger(printedInteger(arguments->number_value));
        } else {
            const std::string text = printedText(*arguments);
            if (!text.empty()) output->PrintText(text);
        }
    }
    output->ProcessEvents();
}

// Counts of 0 and below are refused alike: an array without values or keys has no rows to
// find.
void BuiltinArrayCreate(Tvar_rec* arguments, Tdata_rec*) {
    if (!ChainElement(arguments, 2)) throw InterpreterError("array_create过程传入的参数不足!");
    const std::string name = rtl::lowerAscii(ValueToText(arguments));
    const int valueNum = WholeNumberOf(ChainElement(arguments, 1));
    const int keyNum = WholeNumberOf(ChainElement(arguments, 2));
    // Every row is allocated value_num wide: a count no call could fill is refused up front.
    if (valueNum <= 0 || valueNum > kMaxArrayValues)
        throw InterpreterError("array_create过程传入的value_num参数值有误!");
    if (keyNum <= 0) throw InterpreterError("array_create过程传入的key_num参数值有误!");
    if (valueNum < keyNum)
        throw InterpreterError("array_create过程传入的key_num参数值不能大于value_num!");
    if (FindArray(name)) throw InterpreterError("array_create该数组已存在:" + name);
    auto array = std::make_unique<Tarray_rec>();
    array->value_num = valueNum;
    array->key_num = keyNum;
    array->name = name;
    array->id = 2 + ArrayNumber++;
    ArrayList().push_back(std::move(array));
}

void BuiltinArrayAdd(Tvar_rec* arguments, Tdata_rec*) {
    Tarray_rec* array = existingArray(arguments, "array_add函数传入的array_name不存在:");
    Tvar_rec* index = arguments->next;
    Tarray_data* row = nullptr;
    if (index->number_value > 0) {
        row = FindArrayRow(*array, rowNumberOf(index));
        if (!row) throw InterpreterError("array_add函数传入的index对应的数组不存在!");
    } else {
        row = newRow(*array);
        setRowNumber(index, row->row_number);
    }
    storeValues(*array, *row, index->next);
}

void BuiltinArrayIndex(Tvar_rec* arguments, Tdata_rec*) {
    const Tarray_rec* array = existingArray(arguments, "array_index函数传入的array_name不存在:");
    Tvar_rec* index = arguments->next;
    Tvar_rec* values = index->next;
    const Tarray_data* row = index->number_value > 0 ? FindArrayRow(*array, rowNumberOf(index))
                                                     : FindArrayRowByKeys(*array, values);
    setRowNumber(index, row ? row->row_number : 0);
    if (row) handOutValues(*row, values);
}

void BuiltinArrayDelete(Tvar_rec*, Tdata_rec*) {}

// An unknown name is no error: freeing twice is harmless.
void BuiltinArrayFree(Tvar_rec* arguments, Tdata_rec*) { FreeArray(FindArray(arguments->text)); }
