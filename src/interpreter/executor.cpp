// The compile driver and the tree walker. A run walks the statement tree on the caller's
// thread; the debugger decides before each statement whether the walk stops, and a stopped
// walk resumes at the program's current node.
#include "interpreter/executor.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "interpreter/assign.h"
#include "interpreter/calls.h"
#include "interpreter/compile_source.h"
#include "interpreter/debugger.h"
#include "interpreter/decimal.h"
#include "interpreter/error.h"
#include "interpreter/exec_statement.h"
#include "interpreter/exec_templates.h"
#include "interpreter/fun_rec.h"
#include "interpreter/operators.h"
#include "interpreter/output.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/run_stack.h"
#include "interpreter/run_state.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_layer.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"
#include "platform/fb/connection.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/date_serial.h"

SqlLayer* InterpreterSql = nullptr;

namespace {

const std::string kNoEntryName;

const std::string& entryName(const Tuser_fun* program) {
    return program->registry_entry ? program->registry_entry->name : kNoEntryName;
}

// A value an operand is produced into: not null, of token kind 23.
struct TemporaryValue : Tdata_rec {
    TemporaryValue() {
        token_kind = TokenKind::Identifier;
        null_flag = 0;
    }
    ~TemporaryValue() {
        if (next_element) ClearData(this, false);  // frees a list's elements
    }
};

// The walks of all programs in progress: once the last has ended, no program runs.
int WalksInProgress = 0;

// Counts the walks of a program on the stack: a program with a walk in progress is neither
// recompiled nor freed.
class WalkInProgress {
public:
    explicit WalkInProgress(Tuser_fun* program) : m_program(program) {
        ++m_program->walks_in_progress;
        ++WalksInProgress;
    }
    ~WalkInProgress() {
        --m_program->walks_in_progress;
        if (--WalksInProgress == 0) ReleaseExecStatements();
    }
    WalkInProgress(const WalkInProgress&) = delete;
    WalkInProgress& operator=(const WalkInProgress&) = delete;

private:
    Tuser_fun* m_program;
};

// Sub-selects, exists and case expressions run with debugging off: the debugger pauses only
// between statements of the program itself.
class DebuggingOff {
public:
    explicit DebuggingOff(Tuser_fun* program) : m_program(program), m_saved(program->debugging) {
        m_program->debugging = 0;
    }
    ~DebuggingOff() { m_program->debugging = m_saved; }
    DebuggingOff(const DebuggingOff&) = delete;
    DebuggingOff& operator=(const DebuggingOff&) = delete;

private:
    Tuser_fun* m_program;
    std::uint8_t m_saved;
};

bool runsOwnChildren(std::uint8_t kind) {
    return kind == NodeKind::Select || kind == NodeKind::Command || kind == NodeKind::Exec ||
           kind == NodeKind::Exists;
}

SqlLayer& sqlLayer(Tuser_fun* program, const Tnode_rec* node) {
    if (!InterpreterSql) RaiseProgramError(program, node, "SQL语句执行器未安装!");
    return *InterpreterSql;
}

// A condition's value must be a bool.
bool conditionHolds(Tuser_fun* program, Tnode_rec* statement, const Tdata_rec& value) {
    if (value.type_code != TypeCode::Bool)
        RaiseProgramError(program, statement,
                          "返回的值不为布尔类型:" + TokenPosText(statement->first_token));
    return value.bool_value != 0;
}

bool isDirect(const Toperand& operand) { return !operand.sub_select && !operand.subtree; }

// What an operand without variable or literal gives: an untyped null. Nothing writes into a
// direct operand but an assignment, whose target the parser makes sure is a variable.
Tdata_rec AbsentOperand;

// A variable's own value or the record's literal: no temporary needed.
inline Tdata_rec* directOperand(Toperand& operand) {
    if (operand.variable) {
        operand.variable->variable = operand.variable;
        return operand.variable;
    }
    return operand.literal ? operand.literal.get() : &AbsentOperand;
}

// Evaluates a computed operand into the value.
void produceInto(Tuser_fun* program, Tnode_rec* node, Toperand& operand, Tdata_rec* into) {
    if (operand.sub_select) {
        DebuggingOff off(program);
        ExecuteNodes(program, operand.sub_select, into);
    } else {
        EvaluateValue(program, node, operand.subtree, into);
    }
}

// The value a computed operand that is a lone variable or literal gives, as a call's single
// argument is: that value itself, where evaluating it would copy it into a temporary, the
// whole text of a long one included. Null for any other operand, and for a list, which
// evaluating copies element by element. Only for the last operand an operator produces: one
// produced before others would see what their evaluation does to its variable.
Tdata_rec* leafValue(Toperand& operand) {
    Tvalue_rec* leaf = operand.sub_select ? nullptr : operand.subtree;
    if (!leaf || (leaf->operator_code != OperatorCode::Variable &&
                  leaf->operator_code != OperatorCode::Literal))
        return nullptr;
    Toperand& only = leaf->operands[0];
    if (!isDirect(only) || !isDirect(leaf->operands[1]) || (!only.variable && !only.literal))
        return nullptr;
    Tdata_rec* value = directOperand(only);
    return value->type_code == TypeCode::Array ? nullptr : value;
}

// Produces one operand: its own value for a variable or literal, else a temporary (made only
// then: the loops of a program evaluate millions of operands).
Tdata_rec* produceOperand(Tuser_fun* program, Tnode_rec* node, Toperand& operand,
                          std::optional<TemporaryValue>& temporary) {
    if (operand.sub_select || operand.subtree) {
        produceInto(program, node, operand, &temporary.emplace());
        return &*temporary;
    }
    return directOperand(operand);
}

// One argument variable holding a copy of the value; a value read from a variable names it as
// the target of an output parameter.
Tvar_rec* appendArgument(Tuser_fun* program, Tvar_rec*& first, Tvar_rec* last,
                         const Tdata_rec& value) {
    Tvar_rec* argument = NewVar(program, last, false);
    if (!first) first = argument;
    static_cast<Tdata_rec&>(*argument) = value;
    argument->next_element = nullptr;
    argument->variable = nullptr;
    if (value.token_kind == TokenKind::Identifier) argument->out_target = value.variable;
    return argument;
}

Tvar_rec* buildArguments(Tuser_fun* program, const Tdata_rec& list) {
    Tvar_rec* first = nullptr;
    if (list.type_code == TypeCode::Array) {
        Tvar_rec* last = nullptr;
        for (const Tdata_rec* e = list.next_element; e; e = e->next_element)
            last = appendArgument(program, first, last, *e);
    } else if (list.token_kind == TokenKind::Identifier || list.token_kind == TokenKind::Literal) {
        appendArgument(program, first, nullptr, list);
    }
    return first;
}

void callRoutine(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, const Tdata_rec& list,
                 Tdata_rec* result) {
    Tfun_rec* entry = program->registry_entry;
    try {
        Tvar_rec* arguments = buildArguments(program, list);
        CallRoutine(program, value->call_name, arguments, false, entry, GetConnection(program),
                    result);
    } catch (const UserError& e) {
        RaiseCallFailure(program, node, e);
    }
    if (CalleeDebugClosed && entry && entry->window && CurrentTraceHost)
        CurrentTraceHost->EndDebug(entry->window);
}

void copyOperand(Tuser_fun* program, Tnode_rec* node, const Tdata_rec& operand,
                 Tdata_rec* result) {
    if (!result) RaiseProgramError(program, node, "系统错误:000014");
    if (operand.type_code == TypeCode::Array) {
        result->type_code = TypeCode::Array;
        AssignValue(result, &operand);
    } else {
        *result = operand;
    }
}

// The next statement of a walk resumed inside a nested list, once that list has ended: the
// enclosing statements are finished as if the walk had started at the top.
Tnode_rec* climbFrom(Tuser_fun* program, Tnode_rec* parent) {
    for (; parent; parent = parent->parent) {
        if (parent->kind == NodeKind::While) {
            program->continue_flag = 0;
            if (program->break_flag) {
                program->break_flag = 0;
                if (parent->next) return parent->next;
                continue;
            }
            return parent;  // its condition is tested again
        }
        if (parent->next) return parent->next;
    }
    return nullptr;
}

void dispatch(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    switch (node->kind) {
        case NodeKind::Declaration: CheckCursorDeclared(program, node); break;
        case NodeKind::Expression: EvaluateValue(program, node, node->compiled, result); break;
        case NodeKind::While: ExecWhile(program, node); break;
        case NodeKind::If: ExecIf(program, node, nullptr, result); break;
        case NodeKind::Select: sqlLayer(program, node).ExecSelect(program, node, result); break;
        case NodeKind::Command: sqlLayer(program, node).ExecCommand(program, node); break;
        case NodeKind::Exec: ExecProcedure(program, node); break;
        case NodeKind::CaseOf: ExecCaseOf(program, node, result); break;
        case NodeKind::Open: sqlLayer(program, node).CursorOpen(program, node); break;
        case NodeKind::Fetch: sqlLayer(program, node).CursorFetch(program, node); break;
        case NodeKind::Close: sqlLayer(program, node).CursorClose(program, node); break;
        case NodeKind::Deallocate: sqlLayer(program, node).CursorDeallocate(program, node); break;
        case NodeKind::Continue: program->continue_flag = 1; break;
        case NodeKind::Break: program->break_flag = 1; break;
        case NodeKind::Return:
            if (result) {
                EvaluateValue(program, node, node->compiled, result);
            } else {
                TemporaryValue discarded;  // the value of a return whose caller wants none
                EvaluateValue(program, node, node->compiled, &discarded);
            }
            program->return_flag = 1;
            break;
        case NodeKind::Exists: ExecExists(program, node, result); break;
        case NodeKind::Goto:
            // The enclosing walks end first; RunFrom then resumes at the label, so a jump never
            // nests a walk and nothing between the goto and the label runs again.
            if (node->compiled && node->compiled->operands[0].sub_select)
                program->goto_target = node->compiled->operands[0].sub_select;
            break;
        default: break;  // header, block, go, set option, constraint, print, label, use
    }
}

// Memory runs out deep in a run, where its levels' values took it: the statement that met the
// end names it once, and the callers pass it on unchanged, as they pass the nesting error.
[[noreturn]] void raiseOutOfMemory(const Tuser_fun* program, const Tnode_rec* node) {
    const Tfun_rec* entry = program->registry_entry;
    throw CallNestingError(RuntimeErrorText(entry, node, kOutOfMemory), true,
                           NodePlace(entry, node));
}

// Conversion and decimal failures of the run-time layers know no place: the statement that
// met them gives its own. Errors of ours already carry theirs and pass unchanged.
void runStatement(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    try {
        dispatch(program, node, result);
    } catch (const std::bad_alloc&) {
        raiseOutOfMemory(program, node);
    } catch (const rtl::ConvertError& e) {
        RaiseProgramError(program, node, e.what());
    } catch (const DecimalRangeError& e) {
        RaiseProgramError(program, node, e.what());
    } catch (const DecimalDivisionError& e) {
        RaiseProgramError(program, node, e.what());
    }
}

// Type names are read without their program: their errors get the compiled program's name.
ErrorPlace compilePlace(const std::exception& error, const Tfun_rec* entry) {
    ErrorPlace place = PlaceOf(error);
    if (place.known() && place.program.empty() && entry) place.program = entry->name;
    return place;
}

// A walk that starts inside a nested list, at a resumed statement or at a goto's label,
// finishes the statements that enclose it as if control had arrived there normally.
void walkFrom(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    WalkInProgress walk(program);
    program->goto_target = nullptr;
    if (!node) node = program->first_node;
    while (node) {
        ExecuteNodes(program, node, result);
        if (program->paused || program->return_flag) return;
        if (Tnode_rec* label = std::exchange(program->goto_target, nullptr)) {
            node = label;
            continue;
        }
        node = climbFrom(program, node->parent);
    }
}

// The chain itself needs only the interfaces of its context; what makes this the run side's
// driver is the rest: a running program is refused, its entry's saved activations go, and the
// names are looked up in the registry and the SQL handed to the installed SQL layer.
void compileOnRunStack(Tuser_fun* program) {
    if (IsProgramActive(program))
        throw InterpreterError("程序正在运行,不能重新编译!");
    Tfun_rec* entry = program->registry_entry;
    // Snapshots hold copies registered in the program: they go before the sweep.
    if (entry) {
        ClearSnapshots(entry);
        entry->compiled = 0;
    }
    ReleaseCompiled(program);
    program->error_text.clear();
    try {
        RegistryCallees callees(GetConnection(program));
        const std::uint8_t textKind = entry ? entry->text_kind : TextKind::Program;
        CompileSource(program, CompileContext{&callees, InterpreterSql, textKind});
        if (entry) entry->compiled = 1;
    } catch (const CallNestingError& e) {
        program->error_text = e.what();  // out of stack: the caller places it as for a call
        throw;
    } catch (const UserError& e) {
        program->error_text = e.what();
        throw InterpreterError(program->error_text, compilePlace(e, entry));
    } catch (const std::bad_alloc&) {
        program->error_text = RuntimeErrorText(entry, nullptr, kOutOfMemory);
        throw InterpreterError(program->error_text, PlaceIn(entry, 0, 0));
    }
}

}  // namespace

bool IsProgramActive(const Tuser_fun* program) {
    return program && program->walks_in_progress > 0;
}

void CompileProgram(Tuser_fun* program) {
    OnRunStack([program] { compileOnRunStack(program); });
}

void RunWithArguments(Tuser_fun* program, DebugWindow* window, Tfun_rec* caller, bool byName,
                      Tdata_rec* result, Tvar_rec* arguments) {
    RunStateScope state;
    PushActivation(program);
    CurrentFunRec = program->registry_entry;
    try {
        PrepareRun(program, caller, window);
        const std::string& name =
            program->header_name.empty() ? entryName(program) : program->header_name;
        BindArguments(program, name, arguments, byName, program->parameters);
        RunFrom(program, nullptr, result);
    } catch (...) {
        // The run's own error wins over one of its ending.
        try {
            FinishRun(program);
        } catch (...) {
        }
        throw;
    }
    FinishRun(program);
}

void RunOnConnection(Tuser_fun* program, fb::Connection* connection, DebugWindow* window) {
    RunStateScope state;
    CurrentConnection = connection;
    RunWithArguments(program, window, nullptr, false, nullptr, nullptr);
}

void RunFrom(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    OnRunStack([&] { walkFrom(program, node, result); });
}

void ExecuteNodes(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    CheckStackRoom();
    while (node) {
        CurrentFunRec = program->registry_entry;
        if (program->return_flag || program->goto_target) return;
        if (!program->break_flag && !program->continue_flag) {
            if (program->debugging && CheckPause(program, node)) return;  // the one flag test
            if (!runsOwnChildren(node->kind) && node->first_child)
                ExecuteNodes(program, node->first_child, result);
            if (program->return_flag || program->goto_target) return;
            runStatement(program, node, result);
        }
        node = node->next;
    }
}

namespace {

// The operator on produced operands. Assignment writes into its left operand, which is always
// a variable's own value, and needs no result.
void applyOperator(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tdata_rec* left,
                   const Tdata_rec* right, const Tdata_rec* upper, Tdata_rec* result) {
    switch (value->operator_code) {
        case OperatorCode::Variable:
        case OperatorCode::Literal:
        case OperatorCode::TypeWord:
            copyOperand(program, node, *left, result);
            return;
        case OperatorCode::FunctionCall:
        case OperatorCode::ProcedureCall:
            callRoutine(program, node, value, *right, result);
            return;
        default:
            break;
    }
    if (!result && value->operator_code != OperatorCode::Assign) {
        TemporaryValue scratch;  // a statement whose caller wants no value
        applyOperator(program, node, value, left, right, upper, &scratch);
        return;
    }
    if (ApplyToMachineNumbers(value->operator_code, left, right, result)) return;
    try {
        ApplyGeneralOperator(entryName(program), value->operator_code, left, right, upper, result);
    } catch (const InterpreterError& e) {
        RaiseProgramError(program, node, e.what());
    }
}

bool isText(const Tdata_rec& value) {
    return value.type_code == TypeCode::Char || value.type_code == TypeCode::Varchar;
}

// What "+" of two texts and the assignment of the sum give a text variable: the texts joined,
// a varchar without trailing blanks.
bool appendsInPlace(const Tdata_rec& variable, const Tdata_rec& piece) {
    return variable.token_kind == TokenKind::Identifier && isText(variable) &&
           !variable.null_flag && isText(piece) && !piece.null_flag;
}

bool isMachineNumber(const Tdata_rec& value) {
    return !value.null_flag &&
           (value.type_code == TypeCode::Integer || value.type_code == TypeCode::Float);
}

// "@i = a + b" or "a - b" into an integer variable from integers or floats: the general path's
// sum and assignment (the floor of the sum) without its temporaries. A sum beyond the integer
// type is left to the general path, which raises its error.
bool assignsMachineSum(Tdata_rec& variable, const Tvalue_rec& sum, const Tdata_rec& left,
                       const Tdata_rec& right) {
    if (variable.token_kind != TokenKind::Identifier || variable.type_code != TypeCode::Integer ||
        !isMachineNumber(left) || !isMachineNumber(right))
        return false;
    const bool isFloat = left.type_code == TypeCode::Float || right.type_code == TypeCode::Float;
    const bool plus = sum.operator_code == OperatorCode::Plus;
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (!isFloat && WholeNumberOf(left.number_value, a) && WholeNumberOf(right.number_value, b)) {
        std::int64_t whole = 0;
        if (plus ? __builtin_add_overflow(a, b, &whole) : __builtin_sub_overflow(a, b, &whole))
            return false;
        if (whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max())
            return false;
        SetWholeNumber(variable.number_value, whole);
        variable.null_flag = 0;
        return true;
    }
    const long double value = plus
                                  ? left.number_value + right.number_value
                                  : left.number_value - right.number_value;
    if (!isFloat && !FitsInteger(value)) return false;
    const long double whole = FloorNumber(value);
    if (!FitsInteger(whole)) return false;
    variable.number_value = whole;
    variable.null_flag = 0;
    return true;
}

// "@v = a + b" and "@v = a - b", a loop's counting and appending. An integer variable takes the
// sum of two numbers directly, and a text variable appended to ("@s = @s + x") grows in place:
// the general path joins the texts into a new one and copies that into the variable, so a
// loop growing a text would copy all of it at every turn. The operands are produced as the
// general path produces them, and any other types take it from there.
void assignSumOf(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tvalue_rec* sum,
                 Tdata_rec* right, Tdata_rec* result) {
    Toperand& target = value->operands[0];
    Tdata_rec* left = directOperand(sum->operands[0]);
    Tdata_rec* variable = directOperand(target);
    if (assignsMachineSum(*variable, *sum, *left, *right) ||
        AssignExactSum(sum->operator_code, left, right, variable))
        return;
    if (sum->operator_code == OperatorCode::Plus && left == variable &&
        appendsInPlace(*variable, *right)) {
        variable->text += right->text;
        if (variable->type_code == TypeCode::Varchar)
            variable->text.erase(variable->text.find_last_not_of(' ') + 1);
        return;
    }
    TemporaryValue total;
    applyOperator(program, node, sum, left, right, nullptr, &total);
    applyOperator(program, node, value, variable, &total, nullptr, result);
}

bool assignSum(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tdata_rec* result) {
    Tvalue_rec* sum = value->operands[1].subtree;
    if (value->operator_code != OperatorCode::Assign || !value->operands[0].variable ||
        !isDirect(value->operands[0]) || value->operands[1].sub_select || !sum ||
        (sum->operator_code != OperatorCode::Plus && sum->operator_code != OperatorCode::Minus) ||
        !isDirect(sum->operands[0]))
        return false;
    Toperand& right = sum->operands[1];
    if (isDirect(right)) {
        assignSumOf(program, node, value, sum, directOperand(right), result);
    } else {
        TemporaryValue computed;  // made only for a computed operand, as produceOperand does
        produceInto(program, node, right, &computed);
        assignSumOf(program, node, value, sum, &computed, result);
    }
    return true;
}

void evaluateWithTemporaries(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value,
                             Tdata_rec* result) {
    if (assignSum(program, node, value, result)) return;
    Toperand* operands = value->operands;
    // A variable or literal on the left and a computed right, as in set @i = @i + 1.
    if (isDirect(operands[0]) && value->operator_code != OperatorCode::Between) {
        // An assignment of a variable to itself takes the general way's copy.
        if (Tdata_rec* leaf = leafValue(operands[1]); leaf && leaf != directOperand(operands[0])) {
            applyOperator(program, node, value, directOperand(operands[0]), leaf, nullptr, result);
            return;
        }
        TemporaryValue right;
        produceInto(program, node, operands[1], &right);
        applyOperator(program, node, value, directOperand(operands[0]), &right, nullptr, result);
        return;
    }
    std::optional<TemporaryValue> first;
    std::optional<TemporaryValue> second;
    std::optional<TemporaryValue> third;
    Tdata_rec* left = produceOperand(program, node, operands[0], first);
    const Tdata_rec* right = produceOperand(program, node, operands[1], second);
    const Tdata_rec* upper = value->operator_code == OperatorCode::Between
                                 ? produceOperand(program, node, operands[2], third)
                                 : nullptr;
    applyOperator(program, node, value, left, right, upper, result);
}

void evaluateOne(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tdata_rec* result) {
    Toperand* operands = value->operands;
    // Variables and literals only, the usual case inside loops: evaluated without temporaries.
    if (isDirect(operands[0]) && isDirect(operands[1]) &&
        value->operator_code != OperatorCode::Between) {
        applyOperator(program, node, value, directOperand(operands[0]),
                      directOperand(operands[1]), nullptr, result);
        return;
    }
    evaluateWithTemporaries(program, node, value, result);
}

bool leftIsSubtree(const Tvalue_rec* value) {
    return !value->operands[0].sub_select && value->operands[0].subtree;
}

// Appends a copy of a single value to a list whose last element is the tail. A list built by
// the comma operator would copy the whole list at every element.
Tdata_rec* appendElement(Tdata_rec* tail, const Tdata_rec& value) {
    Tdata_rec* copy = NewData();
    *copy = value;
    copy->next_element = nullptr;
    tail->next_element = copy;
    return copy;
}

Tdata_rec* lastElement(Tdata_rec* list) {
    while (list->next_element) list = list->next_element;
    return list;
}

// A chain such as 1+1+...+1, a long and/or condition or an in-list nests to the left as deep
// as it is long: its left spine is walked with a vector, so the stack does not grow with it.
// The right operands along the spine recurse, and their depth is bounded when compiling.
void evaluateLeftChain(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value,
                       Tdata_rec* result) {
    std::vector<Tvalue_rec*> spine;
    for (Tvalue_rec* v = value; leftIsSubtree(v); v = v->operands[0].subtree) spine.push_back(v);
    std::optional<TemporaryValue> slots[2];
    int current = 0;
    evaluateOne(program, node, spine.back()->operands[0].subtree, &slots[current].emplace());
    Tdata_rec* listTail = nullptr;  // set while the accumulated value is a list we built
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        Tvalue_rec* v = *it;
        Tdata_rec* accumulated = &*slots[current];
        std::optional<TemporaryValue> second;
        std::optional<TemporaryValue> third;
        Tdata_rec* right = produceOperand(program, node, v->operands[1], second);
        if (v->operator_code == OperatorCode::Comma && listTail &&
            right->type_code != TypeCode::Array) {
            listTail = appendElement(listTail, *right);
            continue;
        }
        const Tdata_rec* upper = v->operator_code == OperatorCode::Between
                                     ? produceOperand(program, node, v->operands[2], third)
                                     : nullptr;
        const bool last = std::next(it) == spine.rend();
        Tdata_rec* target = last ? result : &slots[1 - current].emplace();
        applyOperator(program, node, v, accumulated, right, upper, target);
        if (last) return;
        current = 1 - current;
        listTail = v->operator_code == OperatorCode::Comma ? lastElement(&*slots[current]) : nullptr;
    }
    // The chain ended in appends: the list is the result.
    if (result) copyOperand(program, node, *slots[current], result);
}

}  // namespace

void EvaluateValue(Tuser_fun* program, Tnode_rec* node, Tvalue_rec* value, Tdata_rec* result) {
    if (!value) return;
    CheckStackRoom();
    if (leftIsSubtree(value)) evaluateLeftChain(program, node, value, result);
    else evaluateOne(program, node, value, result);
}

bool ExecIf(Tuser_fun* program, Tnode_rec* node, const Tdata_rec* selector, Tdata_rec* result) {
    if (!node || node->kind != NodeKind::If || !node->branch)
        RaiseProgramError(program, node, "计算语句必需为if语句!");
    Tbranch_rec* branch = node->branch;
    TemporaryValue value;
    if (branch->condition) EvaluateValue(program, branch->condition, branch->condition->compiled, &value);
    const bool holds = selector ? CompareValues(selector, &value, OperatorCode::Equal)
                                : conditionHolds(program, node, value);
    if (holds) {
        ExecuteNodes(program, branch->then_node, result);
        return true;
    }
    Tnode_rec* otherwise = branch->else_node;
    if (!otherwise) return false;
    if (otherwise->kind == NodeKind::If) return ExecIf(program, otherwise, selector, result);
    ExecuteNodes(program, otherwise, result);
    return true;
}

void ExecCaseOf(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    Tloop_rec* loop = node->loop;
    if (!loop) return;
    Tnode_rec* selectorNode = loop->condition;
    bool branchRan = false;
    if (selectorNode && selectorNode->compiled) {
        TemporaryValue selector;
        EvaluateValue(program, selectorNode, selectorNode->compiled, &selector);
        branchRan = ExecIf(program, loop->body, &selector, result);
    } else {
        branchRan = ExecIf(program, loop->body, nullptr, result);
    }
    // A case without else whose branches all miss gives what an else null would.
    if (!branchRan && result) {
        ClearData(result, false);
        result->type_code = TypeCode::Null;
    }
}

// A condition comparing two numbers that are variables or literals: the bool the general
// evaluation gives, without its value record. False when the condition is another one.
bool holdsByMachine(Tvalue_rec* value, bool& holds) {
    if (!value || !isDirect(value->operands[0]) || !isDirect(value->operands[1])) return false;
    Tdata_rec* left = directOperand(value->operands[0]);
    Tdata_rec* right = directOperand(value->operands[1]);
    return CompareMachineNumbers(value->operator_code, left, right, holds);
}

void ExecWhile(Tuser_fun* program, Tnode_rec* node) {
    Tloop_rec* loop = node->loop;
    if (!loop || !loop->condition) return;
    Tnode_rec* condition = loop->condition;
    TemporaryValue value;  // each test overwrites it
    for (;;) {
        bool holds = false;
        if (!holdsByMachine(condition->compiled, holds)) {
            EvaluateValue(program, condition, condition->compiled, &value);
            holds = conditionHolds(program, node, value);
        }
        if (!holds) return;
        ExecuteNodes(program, loop->body, nullptr);
        if (program->return_flag || program->goto_target) return;
        if (program->debugging && program->paused) return;
        program->continue_flag = 0;
        if (program->break_flag) {
            program->break_flag = 0;
            return;
        }
    }
}

void ExecExists(Tuser_fun* program, Tnode_rec* node, Tdata_rec* result) {
    if (!result) RaiseProgramError(program, node, "系统错误:000014");
    Tvar_rec* rowCount = FindSystemVariable(program, SystemVariable::RowCount);
    if (!rowCount) RaiseProgramError(program, node, "系统错误未找到变量rowcount");
    rowCount->number_value = 0;
    ExecuteNodes(program, node->first_child, result);
    const bool found = rowCount->number_value > 0;
    ClearData(result, false);
    result->null_flag = 0;
    result->type_code = TypeCode::Bool;
    result->bool_value = found ? 1 : 0;
}

void CheckCursorDeclared(Tuser_fun* program, Tnode_rec* declare) {
    // The node's variables stand together in the program's chain, starting at its own list.
    for (Tvar_rec* v = declare->variables; v && v->declaring_node == declare; v = v->next) {
        if (v->type_code != TypeCode::Cursor) continue;
        if (v->cursor_state == -1) RaiseProgramError(program, declare, "游标未定义:" + v->name);
        if (v->cursor_state == 1) RaiseProgramError(program, declare, "重复定义游标:" + v->name);
        v->cursor_state = 1;
    }
}

void BindArguments(Tuser_fun* program, const std::string& programName, Tvar_rec* arguments,
                   bool byName, Tvar_rec* parameters) {
    int position = 0;
    for (Tvar_rec* p = parameters; p; p = p->next, ++position) {
        Tvar_rec* argument = byName ? FindVariable(program, p->name, arguments, false, nullptr)
                                    : ChainElement(arguments, position);
        if (argument) {
            AssignValue(p, argument);
            p->out_target = nullptr;
            if (p->out_flag && argument->token_kind != TokenKind::Literal)
                p->out_target = argument->out_target;
            continue;
        }
        if (p->default_type == TypeCode::Var)
            RaiseProgramError(program, nullptr,
                              "未给函数" + programName + "的参数:" + p->name + "赋值");
        if (p->out_flag) RaiseProgramError(program, nullptr, "传入参数需为变量!");
    }
    if (!byName && ChainLength(arguments) > position)
        RaiseProgramError(program, nullptr, "多传入参数");
}

Tsql_var* FindArgument(Tuser_fun*, const std::string& name, Tsql_var* arguments) {
    for (Tsql_var* a = arguments; a; a = a->next)
        if (rtl::sameAsciiNoCase(a->name, name)) return a;
    return nullptr;
}

void CloseAllDatasets(Tuser_fun* program) {
    for (Tnode_rec* node : program->nodes_with_datasets) {
        Tsql_rec* object = node->select_object;
        if (!object || !object->client_dataset) continue;
        object->client_dataset->close();
        object->client_dataset->clearFilter();
    }
}

void SetProcName(Tuser_fun* program, const std::string& text) { program->header_name = text; }

void SetConnection(Tuser_fun* program, fb::Connection* connection) {
    if (connection && connection->name().empty())
        throw InterpreterError("数据库连接器名称不能为空!");
    if (program->registry_entry) program->registry_entry->connection = connection;
}
