// Built-ins: the table and its count messages, the text and number functions, print,
// raiserror and the named arrays, called directly and from running programs.
#include "interpreter/builtins.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "interpreter/builtin_procedures.h"
#include "interpreter/fun_rec.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "value_builders.h"

namespace {

using run_harness::RecordingWindow;
using run_harness::RunTest;
using namespace test_values;

// An argument chain as the executor builds it: one copy per value, linked in call order.
class Arguments {
public:
    // Copies each value into its own element through add, so first() walks the values in the order
    // they were listed.
    Arguments(std::initializer_list<Tdata_rec> values) {
        for (const Tdata_rec& value : values) add(value);
    }
    // Fills the chain with count placeholder integers of 1 for tests where only the number of
    // arguments matters; a count of 0 leaves the chain empty, so first() returns nullptr.
    explicit Arguments(int count) {
        for (int i = 0; i < count; ++i) add(Int(1));
    }
    // Copying is refused so that no second Arguments ends up holding elements whose next pointers
    // lead into another object's storage.
    Arguments(const Arguments&) = delete;
    Arguments(Arguments&&) = default;  // moving a deque keeps its elements in place

    // Appends a default element, overwrites only its data part, and links the previous last
    // element to it. It returns the element so a test can set further variable fields, as the
    // cursor print test does with out_target.
    Tvar_rec* add(const Tdata_rec& value) {
        Tvar_rec& argument = m_arguments.emplace_back();
        // Assigning through the Tdata_rec base replaces only the value part; next and the other
        // variable fields keep what emplace_back gave them.
        static_cast<Tdata_rec&>(argument) = value;
        // Only the element before the new one is relinked. For example, after three adds, [0].next
        // is &[1] and [1].next is &[2], while [2].next keeps its default.
        if (m_arguments.size() > 1) m_arguments[m_arguments.size() - 2].next = &argument;
        return &argument;
    }
    // An empty chain is handed to the built-ins as nullptr, which is how calls with no arguments
    // reach them.
    Tvar_rec* first() { return m_arguments.empty() ? nullptr : &m_arguments.front(); }

private:
    std::deque<Tvar_rec> m_arguments;  // a deque keeps the links valid while it grows
};

// Throws instead of returning null, so a mistyped name in a test fails with a readable message
// rather than dereferencing nothing.
const BuiltinEntry& builtin(const std::string& name) {
    const BuiltinEntry* entry = FindBuiltin(name);
    if (!entry) throw std::runtime_error("no built-in " + name);
    return *entry;
}

// The result as the dispatcher hands it in: cleared, untyped, of kind 23, not null.
Tdata_rec callFunction(const std::string& name, Arguments arguments) {
    Tdata_rec result;
    ClearData(&result, true);
    result.token_kind = 23;
    result.null_flag = 0;
    // The arguments parameter owns the chain until the function returns, so every pointer
    // CallBuiltin follows stays valid for the whole call.
    CallBuiltin(builtin(name), arguments.first(), &result);
    return result;
}

// Returns the what() text of any std::exception raised by the call, or an empty string when the
// call completes. With withResult false, a null result pointer is passed, which the no-result test
// relies on. The result is not cleared here because only the raised message is compared.
std::string callError(const std::string& name, Arguments arguments, bool withResult = true) {
    Tdata_rec result;
    result.token_kind = 23;
    try {
        CallBuiltin(builtin(name), arguments.first(), withResult ? &result : nullptr);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A type word as the parser turns it into a typed value: cast(x as numeric(10,2)).
Tdata_rec TypeWord(std::uint8_t type, int length = 0, int scale = 0) {
    // Builds an empty variable of the given type, length and scale; cast reads its second
    // argument's type from it, so cast('ab  ' as varchar(10)) yields a varchar.
    return Var(type, length, scale);
}

// ---- the table ----

const char* const kFunctionNames[] = {
    "isnull",  "coalesce",      "isdate",     "left",      "right",   "trim",      "ltrim",
    "rtrim",   "upper",         "lower",      "ceiling",   "floor",   "isnumeric", "substring",
    "replace", "Len",           "datalength", "charindex", "dateadd", "cast",      "convert",
    "Char",    "cursor_status", "getdate",    "Round",     "abs",     "datediff",  "datepart"};
// Each of these must be found with kind Procedure, while the names above must be found with kind
// Function.
const char* const kProcedureNames[] = {"raiserror",   "print",        "array_create", "array_add",
                                       "array_index", "array_delete", "array_free"};

// Only a to z are changed, so the test asks for each name in capitals while leaving any other byte
// untouched.
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Each name is looked up in capitals, and the entry must carry the spelling from the list. For
// example, "LEN" must find the entry named "Len". The last two checks show that lookup matches
// whole names: neither a prefix nor a longer word finds left.
TEST(BuiltinTable, FindsEachBuiltinWithoutRegardToCaseUnderItsPublishedName) {
    for (const char* name : kFunctionNames) {
        SCOPED_TRACE(name);
        const BuiltinEntry* entry = FindBuiltin(upperAscii(name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, name);
        EXPECT_EQ(entry->kind, BuiltinKind::Function);
    }
    for (const char* name : kProcedureNames) {
        SCOPED_TRACE(name);
        const BuiltinEntry* entry = FindBuiltin(upperAscii(name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, name);
        EXPECT_EQ(entry->kind, BuiltinKind::Procedure);
    }
    EXPECT_EQ(FindBuiltin("lefts"), nullptr);
    EXPECT_EQ(FindBuiltin("lef"), nullptr);
}

// One wrong-count call: the built-in's name, how many placeholder arguments to pass, and the exact
// message expected.
struct CountCase {
    const char* name;
    int count;
    const char* message;
};

// Several messages name another built-in; users know them in that wording.
const CountCase kCountCases[] = {
    {"isnull", 1, "isnull函数传入的参数不足!"},
    {"isnull", 3, "isnull函数传入的参数过多!"},
    {"coalesce", 1, "isnull函数传入的参数不足!"},
    {"coalesce", 3, "isnull函数传入的参数过多!"},
    {"isdate", 0, "isdate函数传入的参数不足!"},
    {"isdate", 2, "isdate函数传入的参数过多!"},
    {"left", 1, "left函数传入的参数不足!"},
    {"left", 3, "left函数传入的参数过多!"},
    {"right", 1, "left函数传入的参数不足!"},
    {"right", 3, "isnull函数传入的参数过多!"},
    {"trim", 0, "trim函数传入的参数不足!"},
    {"trim", 2, "trim函数传入的参数过多!"},
    {"ltrim", 0, "trim函数传入的参数不足!"},
    {"ltrim", 2, "trim函数传入的参数过多!"},
    {"rtrim", 0, "trim函数传入的参数不足!"},
    {"rtrim", 2, "trim函数传入的参数过多!"},
    {"upper", 0, "upper函数传入的参数不足!"},
    {"upper", 2, "upper函数传入的参数过多!"},
    {"lower", 0, "lower函数传入的参数不足!"},
    {"lower", 2, "lower函数传入的参数过多!"},
    {"ceiling", 0, "ceiling函数传入的参数不足!"},
    {"ceiling", 2, "ceiling函数传入的参数过多!"},
    {"floor", 0, "floor函数传入的参数不足!"},
    {"floor", 2, "floor函数传入的参数过多!"},
    {"isnumeric", 0, "isnumeric函数传入的参数不足!"},
    {"isnumeric", 2, "isnumeric函数传入的参数过多!"},
    {"substring", 2, "substring函数传入的参数不足!"},
    {"substring", 4, "substring函数传入的参数过多!"},
    {"replace", 2, "repalce函数传入的参数不足!"},
    {"replace", 4, "repalce函数传入的参数过多!"},
    {"len", 0, "Len函数传入的参数不足!"},
    {"len", 2, "Len函数传入的参数过多!"},
    {"datalength", 0, "Len函数传入的参数不足!"},
    {"datalength", 2, "Len函数传入的参数过多!"},
    {"charindex", 1, "charindex函数传入的参数不足!"},
    {"charindex", 4, "charindex函数传入的参数过多!"},
    {"dateadd", 2, "dateadd函数传入的参数不足!"},
    {"dateadd", 4, "dateadd函数传入的参数过多!"},
    {"cast", 1, "cast函数传入的参数不足!"},
    {"cast", 3, "cast函数传入的参数过多!"},
    {"convert", 2, "convert函数传入的参数不足!"},
    {"convert", 4, "convert函数传入的参数过多!"},
    {"char", 0, "Char函数传入的参数不足!"},
    {"char", 2, "Char函数传入的参数过多!"},
    {"round", 1, "Round()函数传入的参数不足!"},
    {"round", 4, "Round()函数传入的参数过多!"},
    {"abs", 0, "Abs函数传入的参数不足!"},
    {"abs", 2, "Abs函数传入的参数过多!"},
    {"datediff", 2, "datediff函数传入的参数不足!"},
    {"datediff", 4, "datediff函数传入的参数过多!"},
    {"datepart", 1, "datepart函数传入的参数不足!"},
    {"datepart", 3, "convert函数传入的参数过多!"},
    {"raiserror", 2, "raiserror函数传入的参数不足!"},
    {"raiserror", 4, "raiserror函数传入的参数过多!"},
    {"array_create", 0, "array_create函数传入的参数不足!"},
    {"array_create", 1, "array_create过程传入的参数不足!"},
    {"array_create", 2, "array_create过程传入的参数不足!"},
    {"array_create", 4, "array_create过程传入的参数过多!"},
    {"array_add", 1, "array_add函数传入的参数不足!"},
    {"array_index", 1, "array_index函数传入的参数不足!"},
    {"array_free", 0, "array_free函数传入的参数不足!"},
    {"array_free", 2, "array_free过程传入的参数过多!"},
};

// Every argument is the placeholder Int(1); because counts are checked first, the values never
// matter. Note that array_create fails with one message at zero arguments and with a different one
// at one or two.
TEST(BuiltinTable, WrongCountsFailWithTheTableMessages) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.count));
        EXPECT_EQ(callError(c.name, Arguments(c.count)), c.message);
    }
}

// Too few is tested before too many, and before any argument is looked at.
TEST(BuiltinTable, CountIsCheckedBeforeTheArguments) {
    // The text '1' would fail round's type check, and 'x' would fail char's integer conversion,
    // yet in both calls the count message is the one that comes out.
    EXPECT_EQ(callError("round", {Txt("1")}), "Round()函数传入的参数不足!");
    EXPECT_EQ(callError("char", {Txt("x"), Txt("y")}), "Char函数传入的参数过多!");
}

// With a null result pointer, none of the listed functions raises anything, whether it gets 0 or 5
// arguments.
TEST(BuiltinTable, FunctionWithoutResultDoesNothingNotEvenCountChecks) {
    for (const char* name : kFunctionNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(callError(name, Arguments(0), false), "");
        EXPECT_EQ(callError(name, Arguments(5), false), "");
    }
}

// These three have no count limits: both an empty chain and six placeholders complete without an
// error.
TEST(BuiltinTable, UncheckedBuiltinsTakeAnyNumberOfArguments) {
    for (const char* name : {"cursor_status", "getdate", "array_delete"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(callError(name, Arguments(0)), "");
        EXPECT_EQ(callError(name, Arguments(6)), "");
    }
}

// ---- text and number functions ----

struct ResultCase {
    const char* call;  // what the case stands for, as a program would write it
    // The name the built-in is looked up by, which may differ in case from the table's spelling.
    const char* name;
    // The argument values in call order; argumentsOf links them into a chain.
    std::vector<Tdata_rec> arguments;
    const char* result;  // test_values::describe of the result
};

// Returning by value moves the deque; the move keeps the elements where they are, so the next
// pointers built by add still lead to the right places.
Arguments argumentsOf(const std::vector<Tdata_rec>& values) {
    Arguments arguments{};
    for (const Tdata_rec& value : values) arguments.add(value);
    return arguments;
}

// The cases are built once, on the first call, and kept in a function-local static. A result like
// "numeric(2):257" means the digits 257 at scale 2, which is 2.57; this is why Round(2.567, 2)
// prints 2.57 in the program tests below. Var(TypeCode::...) stands for a typed variable that
// holds no value.
const std::vector<ResultCase>& resultCases() {
    // Some traced examples: Round(1250, -2) gives 1300 and Round(-2.565, 2) gives -2.57, so halves
    // move away from zero. A third argument of 1 truncates instead: -1250 becomes -1200. Char(321)
    // gives A because 321 - 256 = 65.
    static const std::vector<ResultCase> cases = {
        {"isnull(null, 5)", "isnull", {Null(), Int(5)}, "integer:5"},
        {"isnull('a', 5)", "isnull", {Txt("a"), Int(5)}, "char:a"},
        {"isnull(null, null)", "isnull", {Null(), Null()}, "null:null"},
        {"isnull(null int variable, varchar)",
         "isnull",
         {Var(TypeCode::Integer), Txt("b ", true)},
         "varchar:b"},
        {"coalesce(null, 2.50)", "coalesce", {Null(), Num("250", 2)}, "numeric(2):250"},
        {"left(two CJK and one ASCII, 2)", "left", {Txt("中文a"), Int(2)}, "char:中文"},
        {"left('abc', 'x')", "left", {Txt("abc"), Txt("x")}, "char:"},
        {"left('abc', -1)", "left", {Txt("abc"), Int(-1)}, "char:"},
        {"left('abc', 9)", "left", {Txt("abc"), Int(9)}, "char:abc"},
        {"left('abc', '2')", "left", {Txt("abc"), Txt("2")}, "char:ab"},
        {"left('abc', 1.5) reads 1.5 as no whole number", "left", {Txt("abc"), Flt(1.5)}, "char:"},
        {"left(12345, 2) takes the display text", "left", {Int(12345), Int(2)}, "char:12"},
        {"left(null, 2)", "left", {Null(), Int(2)}, "char:null"},
        {"right('abc中', 2)", "right", {Txt("abc中"), Int(2)}, "char:c中"},
        {"right('abc', 5)", "right", {Txt("abc"), Int(5)}, "char:abc"},
        {"right(null, 1)", "right", {Null(), Int(1)}, "char:null"},
        {"trim of blanks and controls", "trim", {Txt(" \t a b \r\n")}, "char:a b"},
        {"ltrim", "ltrim", {Txt("\t a b ")}, "char:a b "},
        {"rtrim", "rtrim", {Txt(" a b \x01")}, "char: a b"},
        {"trim leaves CJK characters whole", "trim", {Txt(" 中 ")}, "char:中"},
        {"trim(null)", "trim", {Null()}, "char:null"},
        {"upper changes ASCII only", "upper", {Txt("abc中é")}, "char:ABC中é"},
        {"lower changes ASCII only", "lower", {Txt("ABC中É")}, "char:abc中É"},
        {"upper(1.50) of a numeric", "upper", {Num("150", 2)}, "char:1.5"},
        {"lower(null)", "lower", {Null()}, "char:null"},
        {"substring('abcdef', 0, 3)", "substring", {Txt("abcdef"), Int(0), Int(3)}, "char:abc"},
        {"substring('abcdef', 5, 10)", "substring", {Txt("abcdef"), Int(5), Int(10)}, "char:ef"},
        {"substring counts characters",
         "substring",
         {Txt("中文字符"), Int(2), Int(2)},
         "char:文字"},
        {"substring floors start and length",
         "substring",
         {Txt("abcd"), Flt(2.9), Flt(2.5)},
         "char:bc"},
        {"substring('abc', 2, -1)", "substring", {Txt("abc"), Int(2), Int(-1)}, "char:"},
        {"substring('abc', 9, 1)", "substring", {Txt("abc"), Int(9), Int(1)}, "char:"},
        {"substring(null, 1, 1)", "substring", {Null(), Int(1), Int(1)}, "char:null"},
        {"replace('aXbx', 'x', '-')", "replace", {Txt("aXbx"), Txt("x"), Txt("-")}, "char:a-b-"},
        {"replace resumes after the inserted text",
         "replace",
         {Txt("aa"), Txt("a"), Txt("aa")},
         "char:aaaa"},
        {"replace of an empty text", "replace", {Txt("abc"), Txt(""), Txt("-")}, "char:abc"},
        {"replace in CJK text", "replace", {Txt("中文中"), Txt("中"), Txt("x")}, "char:x文x"},
        {"replace(null, 'a', 'b')", "replace", {Null(), Txt("a"), Txt("b")}, "char:null"},
        {"Len('ab  ') counts trailing blanks", "len", {Txt("ab  ")}, "integer:4"},
        {"Len counts characters", "len", {Txt("中文a")}, "integer:3"},
        {"Len(null)", "len", {Null()}, "integer:null"},
        {"datalength('ab  ')", "datalength", {Txt("ab  ")}, "integer:4"},
        {"datalength counts UTF-8 bytes", "datalength", {Txt("中文a")}, "integer:7"},
        {"datalength of a float", "datalength", {Flt(1.5)}, "integer:0"},
        {"datalength of a numeric's digits", "datalength", {Num("-150", 2)}, "integer:4"},
        {"datalength(null)", "datalength", {Null()}, "integer:0"},
        {"charindex('b', 'abcb')", "charindex", {Txt("b"), Txt("abcb")}, "integer:2"},
        {"charindex('b', 'abcb', 3)", "charindex", {Txt("b"), Txt("abcb"), Int(3)}, "integer:4"},
        {"charindex('b', 'abcb', -5)", "charindex", {Txt("b"), Txt("abcb"), Int(-5)}, "integer:2"},
        {"charindex('z', 'abc')", "charindex", {Txt("z"), Txt("abc")}, "integer:0"},
        {"charindex counts characters",
         "charindex",
         {Txt("字"), Txt("中文字字"), Int(4)},
         "integer:4"},
        {"charindex(null, 'abc')", "charindex", {Null(), Txt("abc")}, "integer:0"},
        {"Char(65)", "char", {Int(65)}, "char:A"},
        {"Char('66')", "char", {Txt("66")}, "char:B"},
        {"Char(321) takes the code modulo 256", "char", {Int(321)}, "char:A"},
        {"Char(233) is the character of that code", "char", {Int(233)}, "char:é"},
        {"cast('12' as int)", "cast", {Txt("12"), TypeWord(TypeCode::Integer)}, "integer:12"},
        {"cast(2.5 as numeric(10,2))",
         "cast",
         {Flt(2.5), TypeWord(TypeCode::Numeric, 10, 2)},
         "numeric(2):250"},
        {"cast('ab  ' as varchar(10))",
         "cast",
         {Txt("ab  "), TypeWord(TypeCode::Varchar, 10)},
         "varchar:ab"},
        {"cast(null as int)", "cast", {Null(), TypeWord(TypeCode::Integer)}, "integer:null"},
        {"ceiling(1.2)", "ceiling", {Flt(1.2)}, "integer:2"},
        {"ceiling(-1.50)", "ceiling", {Num("-150", 2)}, "integer:-1"},
        {"ceiling('abc')", "ceiling", {Txt("abc")}, "integer:0"},
        {"ceiling(null)", "ceiling", {Null()}, "integer:null"},
        {"floor(-1.2)", "floor", {Flt(-1.2)}, "integer:-2"},
        {"floor(' 7.9 ')", "floor", {Txt(" 7.9 ")}, "integer:7"},
        {"floor beyond 32 bits", "floor", {Txt("1e20")}, "integer:2147483647"},
        {"isnumeric('1e3')", "isnumeric", {Txt("1e3")}, "integer:1"},
        {"isnumeric('12a')", "isnumeric", {Txt("12a")}, "integer:0"},
        {"isnumeric(5)", "isnumeric", {Int(5)}, "integer:1"},
        {"isnumeric(null)", "isnumeric", {Null()}, "integer:0"},
        {"abs(-2.50) of numeric(10,2)", "abs", {Num("-250", 2)}, "numeric(2):250"},
        {"abs(-3)", "abs", {Int(-3)}, "integer:3"},
        {"abs(-1.5)", "abs", {Flt(-1.5)}, "float:1.5"},
        {"abs(4)", "abs", {Int(4)}, "integer:4"},
        {"abs of a null integer", "abs", {Var(TypeCode::Integer)}, "integer:null"},
        {"Round(2.567, 2)", "round", {Flt(2.567), Int(2)}, "numeric(2):257"},
        {"Round(2.567, 2, 1) truncates", "round", {Flt(2.567), Int(2), Int(1)}, "numeric(2):256"},
        {"Round(2.567, 2, 0) rounds", "round", {Flt(2.567), Int(2), Int(0)}, "numeric(2):257"},
        {"Round(-2.565, 2)", "round", {Flt(-2.565), Int(2)}, "numeric(2):-257"},
        {"Round of a numeric(10,3)", "round", {Num("2567", 3), Int(2)}, "numeric(2):257"},
        {"Round(7, 0)", "round", {Int(7), Int(0)}, "numeric(0):7"},
        {"Round(1234.5, -2) to hundreds", "round", {Flt(1234.5), Int(-2)}, "numeric(0):1200"},
        {"Round(1250, -2)", "round", {Flt(1250), Int(-2)}, "numeric(0):1300"},
        {"Round(-1250, -2, 1)", "round", {Flt(-1250), Int(-2), Int(1)}, "numeric(0):-1200"},
        {"Round(40, -2)", "round", {Flt(40), Int(-2)}, "numeric(0):0"},
        {"Round(5, far below any digit)", "round", {Flt(5), Int(-2147483648.0L)}, "numeric(0):0"},
        {"Round(null, 2)", "round", {Null(), Int(2)}, "numeric:null"},
        {"Round of a null text", "round", {Var(TypeCode::Char), Int(2)}, "numeric:null"},
        {"cursor_status('global', 'c')", "cursor_status", {Txt("global"), Txt("c")}, "integer:0"},
    };
    // A reference to the static is returned, so the vector is not copied on each call.
    return cases;
}

// Besides the described value, each result must still carry token_kind 23 as callFunction set it,
// so no function may overwrite that field.
TEST(BuiltinFunctions, ResultsByTypeAndValue) {
    for (const ResultCase& c : resultCases()) {
        SCOPED_TRACE(c.call);
        Tdata_rec result = callFunction(c.name, argumentsOf(c.arguments));
        EXPECT_EQ(describe(result), c.result);
        EXPECT_EQ(result.token_kind, 23);
    }
}

// round rejects text and boolean values by type. char and cast convert through an integer
// conversion whose message quotes the text, and a null converts as empty text, which gives ''.
TEST(BuiltinFunctions, FailuresOfTheArguments) {
    struct FailureCase {
        const char* call;
        const char* name;
        std::vector<Tdata_rec> arguments;
        const char* message;
    };
    const FailureCase cases[] = {
        {"Round('1', 0)", "round", {Txt("1"), Int(0)}, "Round()函数传入的参数类型有误!"},
        {"Round(true, 0)", "round", {Bool(true), Int(0)}, "Round()函数传入的参数类型有误!"},
        {"Char('x')", "char", {Txt("x")}, "'x' is not a valid integer value"},
        {"Char(6.5)", "char", {Flt(6.5)}, "'6.5' is not a valid integer value"},
        {"Char(null)", "char", {Null()}, "'' is not a valid integer value"},
        {"cast('x' as int)",
         "cast",
         {Txt("x"), TypeWord(TypeCode::Integer)},
         "'x' is not a valid integer value"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(callError(c.name, argumentsOf(c.arguments)), c.message);
    }
}

// ---- in running programs ----

class BuiltinPrograms : public RunTest {};

// Each program runs through the harness and must end without an error and print exactly the
// expected text. For example, substring('xAbcAb', 2, 5) gives 'AbcAb', and replace matches without
// regard to case, as the 'aXbx' case above shows, so 'AbcAb' becomes '-c-'.
TEST_F(BuiltinPrograms, FunctionsInExpressions) {
    struct ProgramCase {
        const char* program;
        const char* printed;
    };
    const ProgramCase cases[] = {
        {"declare @s varchar(20)\nset @s = left('abcdef', 3)\nprint @s", "abc\n"},
        {"declare @s varchar(20)\nset @s = LEFT('abcdef', 2)\nprint @s", "ab\n"},
        {"declare @s varchar(20)\nset @s = upper(left(trim('  abc  '), 2))\nprint @s", "AB\n"},
        {"declare @s varchar(5)\nset @s = char(65)\nprint @s", "A\n"},
        {"declare @x varchar(10) = '12', @i int\nset @i = cast(@x as int) + 1\nprint @i", "13\n"},
        {"declare @a int, @r int\nset @r = isnull(@a, 5)\nprint @r", "5\n"},
        {"declare @i int\nset @i = len('中文ab')\nprint @i", "4\n"},
        {"declare @i int\nset @i = charindex('c', 'abcabc', 4)\nprint @i", "6\n"},
        {"declare @s varchar(20)\nset @s = replace(substring('xAbcAb', 2, 5), 'ab', '-')\nprint @s",
         "-c-\n"},
        {"declare @n numeric(10,2) = -2.50, @r numeric(10,2)\nset @r = abs(@n)\nprint @r", "2.5\n"},
        {"declare @r numeric(10,2)\nset @r = round(2.567, 2)\nprint @r", "2.57\n"},
        {"declare @i int\nset @i = floor(-1.2) + ceiling(1.2)\nprint @i", "0\n"},
        // A function called as a procedure has no result to give, so nothing is checked.
        {"exec isnull 1, 2, 3\nprint 'after'", "after\n"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.program);
        // The harness reports the printed text and the error text separately, so a program may
        // print and still fail.
        run_harness::Outcome outcome = run(c.program);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

TEST_F(BuiltinPrograms, FailuresStopTheStatementWithItsPlace) {
    struct ErrorCase {
        const char* program;
        const char* error;
    };
    const ErrorCase cases[] = {
        {"declare @s varchar(10)\nset @s = right('abc', 1, 2)",
         "t 第2行\r\nisnull函数传入的参数过多!"},
        {"declare @s varchar(10)\nset @s = right('abc')", "t 第2行\r\nleft函数传入的参数不足!"},
        {"declare @s varchar(10)\nset @s = coalesce(1, 2, 3)",
         "t 第2行\r\nisnull函数传入的参数过多!"},
        {"declare @s varchar(10)\nset @s = round('1', 0)",
         "t 第2行\r\nRound()函数传入的参数类型有误!"},
        {"declare @s varchar(10)\nset @s = char('x')",
         "t 第2行\r\n'x' is not a valid integer value"},
        // raiserror's own text names the program; the statement's place comes in front.
        {"raiserror('bad', 16, 1)", "t 第1行\r\nt \r\nbad"},
        {"exec raiserror 'bad', 16, 1, 0", "t 第1行\r\nraiserror函数传入的参数过多!"},
        {"exec raiserror 'bad'", "t 第1行\r\nraiserror函数传入的参数不足!"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(c.program).error, c.error);
    }
}

TEST_F(BuiltinPrograms, RaiserrorStopsTheProgram) {
    run_harness::Outcome outcome = run("print 'a'\nexec raiserror 'bad', 16, 1\nprint 'b'");
    EXPECT_EQ(outcome.printed, "a\n");
    EXPECT_EQ(outcome.error, "t 第2行\r\nt \r\nbad");
}

// ---- print ----

class PrintTest : public RunTest {
protected:
    // The cursor test points CurrentFunRec at a compiled entry; it is cleared here so that no
    // later test runs with it still set.
    void TearDown() override {
        CurrentFunRec = nullptr;
        RunTest::TearDown();
    }

    // Installs a recording window as the output target, calls print without a result, and detaches
    // the window again. Each call must give the window exactly one event pass, even when nothing
    // is printed.
    std::string printed(std::initializer_list<Tdata_rec> values) {
        RecordingWindow window;
        OutputControl = &window;
        Arguments arguments(values);
        CallBuiltin(builtin("print"), arguments.first(), nullptr);
        OutputControl = nullptr;
        EXPECT_EQ(window.event_passes, 1);
        return window.lines;
    }
};

// A null integer prints 0, while a null varchar, an empty string, a boolean and a bare print all
// print nothing and raise no error.
TEST_F(PrintTest, ProgramsPrintByType) {
    struct PrintCase {
        const char* program;
        const char* printed;
    };
    const PrintCase cases[] = {
        {"print 'abc'", "abc\n"},
        {"print '中文'", "中文\n"},
        {"print 5", "5\n"},
        {"print 1.5", "1.5\n"},
        {"declare @n numeric(10,2) = 2.5\nprint @n", "2.5\n"},
        {"declare @d datetime = '2020-01-31'\nprint @d", "2020-01-31 00:00:00.000\n"},
        {"declare @i int\nprint @i", "0\n"},  // a null integer prints 0
        {"declare @s varchar(10)\nprint @s", ""},
        {"print ''", ""},
        {"declare @b bool = true\nprint @b", ""},
        {"print", ""},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.program);
        run_harness::Outcome outcome = run(c.program);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

// Of two arguments only the first is printed; no arguments, or a null one, print nothing, yet
// printed() still sees one event pass.
TEST_F(PrintTest, OnlyTheFirstArgumentIsPrintedAndTheEventLoopRunsOnce) {
    EXPECT_EQ(printed({Txt("a"), Txt("b")}), "a\n");
    EXPECT_EQ(printed({}), "");
    EXPECT_EQ(printed({Null()}), "");
}

// -2.5 prints as -3, so values are floored rather than truncated. Both 32-bit limits print as they
// are. Beyond them print raises a range message instead: 4294967301 is 2^32 + 5 and would appear
// as 5 if it wrapped.
TEST_F(PrintTest, IntegersAreFlooredAndNeverWrap) {
    EXPECT_EQ(printed({Int(-2.5)}), "-3\n");
    EXPECT_EQ(printed({Int(2147483647.0L)}), "2147483647\n");
    EXPECT_EQ(printed({Int(-2147483648.0L)}), "-2147483648\n");
    const struct {
        long double value;
        const char* message;
    } beyond[] = {
        {2147483648.0L, "数值超出范围:2147483648"},
        {4294967301.0L, "数值超出范围:4294967301"},
        {-2147483649.0L, "数值超出范围:-2147483649"},
    };
    for (const auto& c : beyond) {
        SCOPED_TRACE(c.message);
        RecordingWindow window;
        OutputControl = &window;
        Arguments arguments{Int(c.value)};
        try {
            CallBuiltin(builtin("print"), arguments.first(), nullptr);
            // Getting here means print finished instead of raising, which is a failure for values
            // out of range.
            ADD_FAILURE() << "printed " << window.lines;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        OutputControl = nullptr;
        EXPECT_EQ(window.lines, "");
    }
}

// With OutputControl null, print neither writes to any window nor gives it an event pass, and it
// raises nothing.
TEST_F(PrintTest, WithoutAnOutputWindowNothingHappens) {
    RecordingWindow window;  // exists, but is not the output window
    OutputControl = nullptr;
    Arguments arguments{Txt("a")};
    CallBuiltin(builtin("print"), arguments.first(), nullptr);
    EXPECT_EQ(window.lines, "");
    EXPECT_EQ(window.event_passes, 0);
}

// Compiles a program that declares cursor c, then gives its query two parameters and sets only x.
// Printing the cursor lists each parameter after a \r as its name, two blanks and its value, and
// the unset y shows the placeholder text.
TEST_F(PrintTest, CursorPrintsTheParametersOfItsQuery) {
    Tfun_rec* entry = compiled("c_prog", "declare c cursor for select a from t");
    Tuser_fun* program = entry->program.get();
    Tvar_rec* cursor = FindVariable(program, "c", program->variables, false, nullptr);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->cursor_node, nullptr);
    ASSERT_NE(cursor->cursor_node->select_object, nullptr);
    fb::Query& query = *cursor->cursor_node->select_object->sql_dataset;
    query.setSql("select a from t where a = :x and b = :y");
    query.params().byName("x").setValue(fb::Value::text("5"));
    // TearDown clears this again, so the entry stays current for this test only.
    CurrentFunRec = entry;

    RecordingWindow window;
    OutputControl = &window;
    Arguments arguments{};
    // The argument holds a copy of the cursor variable's data; out_target ties it back to the
    // variable itself.
    Tvar_rec* argument = arguments.add(*cursor);
    argument->out_target = cursor;  // the variable the argument was read from
    CallBuiltin(builtin("print"), arguments.first(), nullptr);
    EXPECT_EQ(window.lines, "\rx  5\ry  (未定义)\n");

    // A cursor value that names no variable prints nothing.
    window.lines.clear();
    // The same cursor data without out_target gives print no variable to read, so the window stays
    // empty.
    argument->out_target = nullptr;
    CallBuiltin(builtin("print"), arguments.first(), nullptr);
    EXPECT_EQ(window.lines, "");
}

// ---- arrays ----

class ArrayTest : public RunTest {
protected:
    // Arrays live outside any single run, as ArraysOutliveTheRunThatMadeThem shows, so the store
    // is swept before and after each test to keep arrays from carrying over.
    void SetUp() override { freeStore(); }
    void TearDown() override {
        freeStore();
        RunTest::TearDown();
    }
    static void freeStore() {
        FreeAllArrays();
        FreeAllArrayRows();
    }
    // The values of the array's rows in order of addition, one "n:v1,v2" per row.
    static std::string rowsOf(const std::string& name) {
        // The lookup ignores case: rowsOf("a") finds an array created as 'A'.
        const Tarray_rec* array = FindArray(name);
        if (!array) return "(no array)";
        std::string text;
        // Rows of every array sit in one list, and rows are kept by array id. For example, two
        // rows of a give "1:k1,one,2 2:k2,two,3.5".
        for (const auto& row : ArrayRowList()) {
            if (row->array_id != array->id) continue;
            text += (text.empty() ? "" : " ") + std::to_string(row->row_number) + ":";
            for (std::size_t i = 0; i < row->values.size(); ++i)
                text += (i ? "," : "") + row->values[i];
        }
        return text;
    }
    // Each check carries the program text, so a failing case shows which program went wrong.
    void runOk(const std::string& program, const std::string& printed = "") {
        run_harness::Outcome outcome = run(program);
        EXPECT_EQ(outcome.error, "") << program;
        EXPECT_EQ(outcome.printed, printed) << program;
    }
};

// array_create takes value_num and then key_num, so 'A', 3, 1 stores the name as "a" with three
// values, one of them a key. An index of 0, or an out variable, adds a new row, and the out
// variable receives its number: 1, then 2. After a sweep, the first array gets id 2.
TEST_F(ArrayTest, AddNumbersNewRowsAndReturnsTheNumber) {
    runOk(
        "declare @i int = 0, @j int\n"
        "exec array_create 'A', 3, 1\n"
        "exec array_add 'a', @i out, 'k1', 'one', 2\n"
        "exec array_add 'A', @j out, 'k2', 'two', 3.5\n"
        "print @i\nprint @j",
        "1\n2\n");
    EXPECT_EQ(rowsOf("a"), "1:k1,one,2 2:k2,two,3.5");
    const Tarray_rec* array = FindArray("A");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->name, "a");
    EXPECT_EQ(array->id, 2);
    EXPECT_EQ(array->row_count, 2);
    EXPECT_EQ(array->key_num, 1);
    EXPECT_EQ(array->value_num, 3);
}

// An index of 0 appends rows 1 and 2; an index of 1 overwrites row 1, and the third value, beyond
// value_num 2, is dropped without an error.
TEST_F(ArrayTest, AddWithAnIndexRefillsThatRowAndIgnoresExtraValues) {
    runOk(
        "exec array_create 'a', 2, 1\n"
        "exec array_add 'a', 0, 'k1', 'one'\n"
        "exec array_add 'a', 0, 'k2', 'two'\n"
        "exec array_add 'a', 1, 'k9', 'nine', 'ignored'");
    EXPECT_EQ(rowsOf("a"), "1:k9,nine 2:k2,two");
}

// The second argument picks the mode. A number reads that row into the out receivers that follow.
// An out variable starts a key search and receives the row found. For example, 'k1' matches rows 1
// and 3, the later one wins, and @n, @v and @w become 3, uno and 3.
TEST_F(ArrayTest, IndexReadsARowByNumberOrByKeys) {
    runOk(
        "exec array_create 'a', 3, 1\n"
        "exec array_add 'a', 0, 'k1', 'one', '1'\n"
        "exec array_add 'a', 0, 'k2', 'two', '2'\n"
        "exec array_add 'a', 0, 'k1', 'uno', '3'\n");
    struct IndexCase {
        const char* lookup;   // the arguments after the array name
        const char* printed;  // @n, @k, @v, @w after the lookup
    };
    const IndexCase cases[] = {
        {"2, @k out, @v out, @w out", "0\nk2\ntwo\n2\n"},
        {"@n out", "3\nk0\nv0\n0\n"},                          // no keys: the latest row
        {"@n out, @k out, @v out, @w out", "0\nk0\nv0\n0\n"},  // @k's own value is the key
        {"@n out, 'k2', @v out, @w out", "2\nk0\ntwo\n2\n"},
        {"@n out, 'k1', @v out, @w out", "3\nk0\nuno\n3\n"},  // the latest row with the key
        {"@n out, 'K1', @v out, @w out", "0\nk0\nv0\n0\n"},   // keys match with case
        {"@n out, 'zz', @v out, @w out", "0\nk0\nv0\n0\n"},
        {"9, @k out, @v out, @w out", "0\nk0\nv0\n0\n"},  // no such row: nothing assigned
        {"@n out, 'k2', @v out", "2\nk0\ntwo\n0\n"},      // fewer receivers than values
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.lookup);
        // The variables are declared afresh for each case, so a receiver that is never assigned
        // prints its starting value, k0, v0 or 0.
        runOk(std::string("declare @n int = 0, @k varchar(5) = 'k0', @v varchar(5) = 'v0', "
                          "@w int = 0\n"
                          "exec array_index 'a', ") +
                  c.lookup + "\nprint @n\nprint @k\nprint @v\nprint @w",
              c.printed);
    }
}

// Calls the key search directly on an array whose first two values are keys; each case lists the
// keys given and the row expected.
TEST_F(ArrayTest, KeysAreComparedUpToTheKeyCount) {
    runOk(
        "exec array_create 'a', 3, 2\n"
        "exec array_add 'a', 0, 'x', 'y', 'first'\n"
        "exec array_add 'a', 0, 'x', 'z', 'second'");
    Tarray_rec* array = FindArray("a");
    ASSERT_NE(array, nullptr);
    struct KeyCase {
        std::vector<Tdata_rec> keys;
        int row;  // 0: none
    };
    const KeyCase cases[] = {
        {{Txt("x"), Txt("y")}, 1},
        {{Txt("x"), Txt("z")}, 2},
        {{Txt("x")}, 2},                          // one key of two: the latest row with it
        {{Txt("x"), Txt("y"), Txt("other")}, 1},  // beyond key_num nothing is compared
        {{Txt("y"), Txt("x")}, 0},
        {{}, 2},
    };
    for (const KeyCase& c : cases) {
        Arguments keys = argumentsOf(c.keys);
        const Tarray_data* row = FindArrayRowByKeys(*array, keys.first());
        // When no row is found this prints 0, matching the case table's encoding of none.
        EXPECT_EQ(row ? row->row_number : 0, c.row) << c.keys.size() << " keys";
    }
}

// The second run finds the array made by the first, since nothing between runs within a test
// clears the store.
TEST_F(ArrayTest, ArraysOutliveTheRunThatMadeThem) {
    runOk("exec array_create 'shared', 2, 1\nexec array_add 'shared', 0, 'k', 'kept'");
    runOk("declare @v varchar(10)\nexec array_index 'shared', 1, 'k', @v out\nprint @v", "kept\n");
}

// array_delete accepts the array and a row number, yet row 1 is still there afterwards.
TEST_F(ArrayTest, DeleteDoesNothing) {
    runOk("exec array_create 'a', 1, 1\nexec array_add 'a', 0, 'k'\nexec array_delete 'a', 1");
    EXPECT_EQ(rowsOf("a"), "1:k");
}

// Freeing an unknown name raises nothing, and freeing 'A' removes a and its row while b keeps its
// own. Ids are not reused: a got 2 and b got 3, so the new a gets 4. A full sweep starts over at
// 2.
TEST_F(ArrayTest, FreeRemovesTheArrayAndItsRowsAndTheNameCanBeUsedAgain) {
    runOk(
        "exec array_create 'a', 1, 1\nexec array_create 'b', 1, 1\n"
        "exec array_add 'a', 0, 'x'\nexec array_add 'b', 0, 'y'\n"
        "exec array_free 'nosuch'\nexec array_free 'A'");
    EXPECT_EQ(FindArray("a"), nullptr);
    EXPECT_EQ(ArrayList().size(), 1u);
    EXPECT_EQ(rowsOf("b"), "1:y");
    EXPECT_EQ(ArrayRowList().size(), 1u);
    EXPECT_EQ(run("exec array_add 'a', 0, 'x'").error,
              "t 第1行\r\narray_add函数传入的array_name不存在:a");

    runOk("exec array_create 'a', 2, 1\nexec array_add 'a', 0, 'k', 'v'");
    const Tarray_rec* again = FindArray("a");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, 4);
    EXPECT_EQ(rowsOf("a"), "1:k,v");

    FreeAllArrays();
    FreeAllArrayRows();
    EXPECT_TRUE(ArrayList().empty());
    EXPECT_TRUE(ArrayRowList().empty());
    runOk("exec array_create 'c', 1, 1");
    EXPECT_EQ(FindArray("c")->id, 2);  // the sweep starts the numbering again
}

// Each program runs against an empty store, and the store is swept after each one so that later
// cases can reuse the same names.
TEST_F(ArrayTest, FailuresWithTheirMessages) {
    struct ErrorCase {
        const char* program;
        const char* error;
    };
    const ErrorCase cases[] = {
        {"exec array_create 'A', 3, 1\nexec array_create 'a', 2, 1",
         "t 第2行\r\narray_create该数组已存在:a"},
        {"exec array_create 'x', 1, 2",
         "t 第1行\r\narray_create过程传入的key_num参数值不能大于value_num!"},
        {"exec array_create 'x', 'abc', 1",
         "t 第1行\r\narray_create过程传入的value_num参数值有误!"},
        {"exec array_create 'x', 0, 0", "t 第1行\r\narray_create过程传入的value_num参数值有误!"},
        {"exec array_create 'x', -1, 1", "t 第1行\r\narray_create过程传入的value_num参数值有误!"},
        // refused before a row that wide is ever allocated
        {"exec array_create 'x', 100001, 1\nexec array_add 'x', 0, 'k'",
         "t 第1行\r\narray_create过程传入的value_num参数值有误!"},
        {"exec array_create 'x', 2000000000, 1\nexec array_add 'x', 0, 'k'",
         "t 第1行\r\narray_create过程传入的value_num参数值有误!"},
        {"exec array_create 'x', 2, 0", "t 第1行\r\narray_create过程传入的key_num参数值有误!"},
        {"exec array_create 'x', 2, -1", "t 第1行\r\narray_create过程传入的key_num参数值有误!"},
        {"exec array_create", "t 第1行\r\narray_create函数传入的参数不足!"},
        {"exec array_create 'x', 2", "t 第1行\r\narray_create过程传入的参数不足!"},
        {"exec array_create 'x', 2, 1, 0", "t 第1行\r\narray_create过程传入的参数过多!"},
        {"exec array_add 'a'", "t 第1行\r\narray_add函数传入的参数不足!"},
        {"exec array_add 'NoSuch', 0, 'v'",
         "t 第1行\r\narray_add函数传入的array_name不存在:NoSuch"},
        {"exec array_create 'a', 1, 1\nexec array_add 'a', 3, 'v'",
         "t 第2行\r\narray_add函数传入的index对应的数组不存在!"},
        {"exec array_index 'a'", "t 第1行\r\narray_index函数传入的参数不足!"},
        {"exec array_index 'NoSuch', 0", "t 第1行\r\narray_index函数传入的array_name不存在:NoSuch"},
        {"declare @k varchar(5), @v varchar(5), @w varchar(5), @x varchar(5)\n"
         "exec array_create 'a', 3, 1\nexec array_add 'a', 0, 'k', 'v', 'w'\n"
         "exec array_index 'a', 1, @k out, @v out, @w out, @x out",
         "t 第4行\r\narray_index过程传入的参数过多!"},
        {"exec array_free", "t 第1行\r\narray_free函数传入的参数不足!"},
        {"exec array_free 'a', 'b'", "t 第1行\r\narray_free过程传入的参数过多!"},
    };
    // Only the error text is compared here; any printed text is ignored.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(c.program).error, c.error);
        freeStore();
    }
}

// Too few values still creates or refills the row, leaving the missing values empty, and then
// fails. The message gives actual/defined: 1/3 for 'k1' alone and 2/3 for 'k2', 'v'. The second
// call also shows that refilling row 1 clears the value it does not supply.
TEST_F(ArrayTest, TooFewValuesFailButKeepTheRow) {
    EXPECT_EQ(run("exec array_create 'a', 3, 1\nexec array_add 'a', 0, 'k1'").error,
              "t 第2行\r\n传入的值的个数与定义的不一致,实际/定义:1/3");
    EXPECT_EQ(rowsOf("a"), "1:k1,,");
    EXPECT_EQ(run("exec array_add 'a', 1, 'k2', 'v'").error,
              "t 第1行\r\n传入的值的个数与定义的不一致,实际/定义:2/3");
    EXPECT_EQ(rowsOf("a"), "1:k2,v,");
}

}  // namespace
