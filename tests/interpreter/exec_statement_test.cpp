// Exec statements: the argument list read at bind time, calls of built-in procedures and of
// programs, and calls of database stored procedures against a real embedded database.
#include "interpreter/exec_statement.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "interpreter/exec_arguments.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "interpreter/vocabulary.h"
#include "platform/rtl/float_text.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::Outcome;
using run_harness::RecordingWindow;
using run_harness::firstNodeOfKind;

// Compares pointers along the program's parameter chain, so a local variable is told apart from a
// parameter even when they share a name.
bool isParameter(const Tuser_fun& program, const Tvar_rec* variable) {
    for (const Tvar_rec* p = program.parameters; p; p = p->next)
        if (p == variable) return true;
    return false;
}

// Null is tested first and wins over any type. Integers and floats both print through floatToText
// of number_value, so -2 gives "integer:-2". Text is quoted as stored, so the literal 'it''s'
// shows as char:'it's'.
std::string literalText(const Tdata_rec& value) {
    if (value.null_flag) return "null";
    switch (value.type_code) {
        case TypeCode::Integer:
        case TypeCode::Float:
            return TypeName(value.type_code) + ":" + rtl::floatToText(value.number_value);
        case TypeCode::Bool: return value.bool_value ? "bool:true" : "bool:false";
        default: return TypeName(value.type_code) + ":'" + value.text + "'";
    }
}

// "named:" or "positional:", then per entry its ordinal, name, value or linked variable, flag.
std::string describeArguments(const Tuser_fun& program, const Tprc_rec& call) {
    // Which form the list uses comes from one flag on the call object, not from each entry.
    std::string out = call.named_arguments ? "named:" : "positional:";
    // Entries form a linked list in argument order; ordinals start at 0, as the cases show.
    for (const Tsql_var* a = call.argument_list; a; a = a->next) {
        out += " " + std::to_string(a->ordinal) + " ";
        if (!a->name.empty()) out += a->name + "=";
        // A linked variable is shown instead of the entry's own value, and it is tagged as a
        // parameter or a plain variable.
        if (a->variable)
            out += (isParameter(program, a->variable) ? "param " : "var ") + a->variable->name;
        else
            out += literalText(*a);
        if (a->out_flag) out += " out";
        out += ";";
    }
    return out;
}

class ExecStatementTest : public run_harness::RunTest {
protected:
    // LastSqlError is a global that the stored-procedure tests fill in, so it is emptied after
    // every test.
    void TearDown() override {
        LastSqlError.clear();
        RunTest::TearDown();
    }

    // Catches any std::exception and keeps its text, while the lines printed before the failure
    // are still recorded. The entry is not freed, so it can be run again.
    Outcome runEntry(Tfun_rec* entry) {
        Outcome outcome;
        RecordingWindow window;
        try {
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        outcome.printed = window.lines;
        // The window is local, so the global output is cleared before the window goes out of
        // scope.
        OutputControl = nullptr;
        return outcome;
    }

    // Compiles and runs the text as program "t", which is freed afterwards.
    Outcome runText(const std::string& text, fb::Connection* connection = nullptr) {
        Tfun_rec* entry = compiled("t", text, connection);
        Outcome outcome = runEntry(entry);
        FreeFunRec(entry);
        return outcome;
    }
};

// ---- the argument list ----

struct ArgumentCase {
    const char* label;
    const char* text;
    const char* arguments;  // as describeArguments gives it; null when it fails
    const char* error;      // the message after the place line
    int line = 0;           // of the statement, whose place line names it
};

// A failing case's message follows the place line that the test builds. The column points at the
// offending token: in "exec p 1 2" the stray 2 is at column 10. When the list ends after a comma
// there is no token to blame, and the column is 1, where the statement starts.
const ArgumentCase kArgumentCases[] = {
    {"no_arguments", "exec p", "positional:", nullptr},
    {"qualified_name", "exec db.dbo.p 7", "positional: 0 integer:7;", nullptr},
    {"print_keyword_form", "print 'abc'", "positional: 0 char:'abc';", nullptr},
    {"value_then_output_variable", "declare @v int\nexec p 1, @v out",
     "positional: 0 integer:1; 1 var @v out;", nullptr},
    {"named_with_output_word", "declare @v int\nexec p @x = 1, @y = @v output;",
     "named: 0 @x=integer:1; 1 @y=var @v out;", nullptr},
    {"literal_kinds",
     "exec p 'it''s', null, 1.5, -2, +3 in, true",
     "positional: 0 char:'it's'; 1 null; 2 float:1.5; 3 integer:-2; 4 integer:3; 5 bool:true;",
     nullptr},
    {"input_words_are_skipped", "declare @v int\nexec p @a = @v input, @b = 2 in",
     "named: 0 @a=var @v; 1 @b=integer:2;", nullptr},
    {"parameter_before_variable", "create procedure q(@n int) as\nexec p @n, @@rowcount",
     "positional: 0 param @n; 1 var @@rowcount;", nullptr},
    {"semicolon_ends_the_list", "exec p 1; print 2", "positional: 0 integer:1;", nullptr},
    {"named_then_positional", "exec p @x = 1, 2", nullptr,
     "存储过程参数传入格式有误(p),第1行16栏", 1},
    {"positional_then_named", "exec p 1, @x = 2", nullptr,
     "存储过程参数传入格式有误(p),第1行11栏", 1},
    {"missing_comma", "exec p 1 2", nullptr, "存储过程参数传入格式有误(p),第1行10栏", 1},
    {"two_direction_words", "declare @v int\nexec p @v out out", nullptr,
     "存储过程参数传入格式有误(p),第2行15栏", 2},
    {"sign_without_number", "declare @v int\nexec p -@v", nullptr,
     "存储过程参数传入格式有误(p),第2行8栏", 2},
    {"list_ends_after_comma", "declare @v int\nexec p 1,", nullptr,
     "存储过程参数传入格式有误(p),第2行1栏", 2},
    {"name_without_value", "exec p @x =", nullptr, "存储过程参数传入格式有误(p),第1行11栏", 1},
    {"undefined_variable", "exec p 1, @nope", nullptr, "变量未定义:@nope 第1行11栏", 1},
    {"bare_word_is_no_variable", "exec p abc", nullptr, "变量未定义:abc 第1行8栏", 1},
};

class ArgumentListTest : public ExecStatementTest,
                         public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentListTest, ReadsEntriesOrFailsAtThePlace) {
    const ArgumentCase& c = GetParam();
    std::string error;
    Tfun_rec* entry = nullptr;
    // Compile errors are read as text; a case that compiles leaves error empty.
    try {
        entry = compiled("t", c.text);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!c.arguments) {
        // For failures the whole message must equal the place line "t", the statement's line and
        // column 1, then CRLF and the case's error.
        EXPECT_EQ(error, "t 第" + std::to_string(c.line) + "行1栏\r\n" + c.error);
        return;
    }
    ASSERT_EQ(error, "");
    // A print statement is an Exec node too, which is why the print case is read here the same
    // way.
    Tnode_rec* node = firstNodeOfKind(entry->program.get(), NodeKind::Exec);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->call_object, nullptr);
    EXPECT_EQ(describeArguments(*entry->program, *node->call_object), c.arguments);
}

// Each instance is named by its label, so the labels must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ArgumentListTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Running PrepareExecNode again on an already compiled node must not register more argument
// entries. The old list is replaced and reads back the same.
TEST_F(ExecStatementTest, ReadingAgainReplacesTheList) {
    Tfun_rec* entry = compiled("t", "declare @v int\nexec p @a = 1, @b = @v out");
    Tuser_fun* program = entry->program.get();
    Tnode_rec* node = firstNodeOfKind(program, NodeKind::Exec);
    const int entriesAfterCompile = program->argument_entries.registeredCount();
    PrepareExecNode(program, node);
    EXPECT_EQ(program->argument_entries.registeredCount(), entriesAfterCompile);
    EXPECT_EQ(describeArguments(*program, *node->call_object),
              "named: 0 @a=integer:1; 1 @b=var @v out;");
}

// The call object names program "q" while the statement belongs to "t". Preparing must refuse,
// with the statement's line but no column in the place line.
TEST_F(ExecStatementTest, ProcedureTokenMustNameTheCallObjectsProgram) {
    Tfun_rec* entry = compiled("t", "exec p 1");
    Tuser_fun* program = entry->program.get();
    Tnode_rec* node = firstNodeOfKind(program, NodeKind::Exec);
    node->call_object->program_name = "q";
    try {
        PrepareExecNode(program, node);
        ADD_FAILURE() << "a call object of another program was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "t 第1行\r\n存储过程名称不一致!");
    }
}

// ---- built-in procedures and programs ----

struct PrintCase {
    const char* label;
    const char* text;
    const char* printed;
};

// Each print appends one line ending in a newline to the recorded output.
const PrintCase kPrintCases[] = {
    {"text_literal", "print 'abc'", "abc\n"},
    {"integer_literal", "print 5", "5\n"},
    {"variable", "declare @v int\nset @v = 7\nprint @v", "7\n"},
    {"text_variable", "declare @s varchar(10)\nset @s = 'xy'\nprint @s", "xy\n"},
    {"negative_number", "print -12", "-12\n"},
    {"in_a_loop", "declare @i int\nset @i = 0\nwhile @i < 3 do\nbegin\nset @i = @i + 1\n"
                  "print @i\nend", "1\n2\n3\n"},
};

class PrintThroughExecTest : public ExecStatementTest,
                             public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintThroughExecTest, ReachesTheOutputWindow) {
    const Outcome outcome = runText(GetParam().text);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintThroughExecTest, ::testing::ValuesIn(kPrintCases),
                         [](const auto& info) { return std::string(info.param.label); });

// @r is marked output, so a caller must pass a variable with out or output to receive @n * 2.
constexpr const char* kDoubler =
    "create procedure doubler(@n int, @r int output) as\nset @r = @n * 2";

TEST_F(ExecStatementTest, ProgramCallsPassArgumentsByPositionOrName) {
    // Compiled under its own name first, so the calls in the texts below find it.
    compiled("doubler", kDoubler);
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"declare @x int\nexec doubler 4, @x out\nprint @x", "8\n"},
        {"declare @x int\nexec doubler @r = @x output, @n = 5\nprint @x", "10\n"},
        {"declare @x int, @y int\nset @y = 21\nexec doubler @y, @x out\nprint @x\nprint @y",
         "42\n21\n"},
    };
    // In the third case the input @y stays 21 while the output @x receives 42.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = runText(c.text);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

// The call gives no arguments. The earlier print still runs, and the error starts with the
// caller's line-2 place line, then names the callee with a dot and the unassigned @n.
TEST_F(ExecStatementTest, ProgramCallErrorsCarryTheStatementAndTheCallee) {
    compiled("doubler", kDoubler);
    const Outcome outcome = runText("print 1\nexec doubler");
    EXPECT_EQ(outcome.printed, "1\n");
    EXPECT_EQ(outcome.error.rfind("t 第2行\r\n", 0), 0u) << outcome.error;
    EXPECT_NE(outcome.error.find("doubler."), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("未给函数doubler的参数:@n赋值"), std::string::npos)
        << outcome.error;
}

// Each of the three entry points must reject a node whose call object is null, with the same
// system error on the statement's line.
TEST_F(ExecStatementTest, MissingCallObjectIsASystemError) {
    Tfun_rec* entry = compiled("t", "exec p 1");
    Tuser_fun* program = entry->program.get();
    Tnode_rec* node = firstNodeOfKind(program, NodeKind::Exec);
    Tprc_rec* call = node->call_object;
    const std::function<void()> runs[] = {
        [&] { ExecProcedure(program, node); },
        [&] { CallUserProc(program, node); },
        [&] { CallStoredProc(program, node); },
    };
    for (const auto& run : runs) {
        // Cleared before every run, so each entry point meets the null call object on its own.
        node->call_object = nullptr;
        try {
            run();
            ADD_FAILURE() << "ran without a call object";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "t 第1行\r\n系统错误:000018");
        }
    }
    // With the call object restored, CallStoredProc still fails, because compiling never resolved
    // a stored procedure for "p".
    node->call_object = call;
    try {
        CallStoredProc(program, node);  // not resolved: no procedure component
        ADD_FAILURE() << "ran without a procedure component";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "t 第1行\r\n系统错误:000018");
    }
}

// Records which windows were told that their debugging ended.
class EndDebugHost final : public TraceHost {
public:
    std::vector<DebugWindow*> ended;

    DebugWindow* OpenProgramWindow(Tfun_rec*) override { return nullptr; }
    void ShowModal(DebugWindow*) override {}
    void CloseWindow(DebugWindow*) override {}
    void HideWindow(DebugWindow*) override {}
    void ShowNormal(DebugWindow*) override {}
    void ShowLine(DebugWindow*, std::int32_t) override {}
    void EndDebug(DebugWindow* window) override { ended.push_back(window); }
};

// The statement runs twice, and both runs print. EndDebug is called only on the run with
// CalleeDebugClosed set, and it receives the entry's window.
TEST_F(ExecStatementTest, ClosedCalleeSessionEndsTheCallersDebugging) {
    Tfun_rec* entry = compiled("t", "print 1");
    Tuser_fun* program = entry->program.get();
    RecordingWindow window;
    EndDebugHost host;
    entry->window = &window;
    OutputControl = &window;
    CurrentTraceHost = &host;
    for (const bool closed : {false, true}) {
        CalleeDebugClosed = closed;
        ExecProcedure(program, firstNodeOfKind(program, NodeKind::Exec));
    }
    // These are globals, so they are reset before the checks; otherwise later tests would still
    // see them.
    CalleeDebugClosed = false;
    CurrentTraceHost = nullptr;
    entry->window = nullptr;
    EXPECT_EQ(window.lines, "1\n1\n");
    EXPECT_EQ(host.ended, std::vector<DebugWindow*>{&window});
}

// ---- database stored procedures ----

constexpr const char* kObjectTable =
    "create table p_object (obj_name varchar(100), data blob sub_type text, flag varchar(20))";
// Both outputs come from a + b, so a null input leaves total and label null.
constexpr const char* kCalcProcedure =
    "create procedure p_calc (a integer, b integer) returns (total integer, label varchar(30)) "
    "as begin total = a + b; label = 'sum ' || (a + b); end";

// One database for the suite: creating one takes most of a second.
class StoredProcTest : public ExecStatementTest {
protected:
    // The database and the p_calc procedure are made once for the whole suite and deleted after
    // its last test.
    static void SetUpTestSuite() {
        database = new testing_support::TempDatabase(kObjectTable);
        database->connection().setName("velmora_exec");
        database->connection().executeDirect(kCalcProcedure);
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void TearDown() override {
        // Runs after every test, including those that never registered "db2", so the name cannot
        // carry over into a later test.
        ConnectionList.remove("db2");
        ExecStatementTest::TearDown();
    }

    static testing_support::TempDatabase* database;
    fb::Connection& conn = database->connection();
};

testing_support::TempDatabase* StoredProcTest::database = nullptr;

// Every shape must end with @t = 2 + 3 = 5 and @l = "sum 5", whatever the argument order, whether
// the inputs are literals or variables.
TEST_F(StoredProcTest, InputsAndOutputsByNameOrPosition) {
    const struct {
        const char* label;
        const char* call;
    } cases[] = {
        {"named", "exec p_calc @a = 2, @b = 3, @total = @t out, @label = @l out"},
        {"named_in_other_order", "exec p_calc @label = @l output, @b = 3, @total = @t out, @a = 2"},
        {"positional", "exec p_calc 2, 3, @t out, @l out"},
        {"positional_from_variables", "exec p_calc @two, @three, @t out, @l out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runText(
            std::string("declare @t int, @l varchar(30), @two int, @three int\n"
                        "set @two = 2\nset @three = 3\n") +
                c.call + "\nprint @t\nprint @l",
            &conn);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.printed, "5\nsum 5\n");
    }
}

// @t is passed without out, so the result 5 is not written back and @t keeps 99.
TEST_F(StoredProcTest, OutputsAreOnlyWrittenWhereMarked) {
    const Outcome outcome = runText(
        "declare @t int, @l varchar(30)\nset @t = 99\nexec p_calc 2, 3, @t, @l out\n"
        "print @t\nprint @l",
        &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "99\nsum 5\n");
}

// @empty is declared but never set, so it passes null. That makes the label null, and the null
// overwrites @l's earlier 'x'.
TEST_F(StoredProcTest, NullInputGivesNullResult) {
    const Outcome outcome = runText(
        "declare @t int, @l varchar(30), @empty int\nset @l = 'x'\n"
        "exec p_calc @empty, 3, @t out, @l out\nprint @l",
        &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "");  // a null label prints as an empty text, which prints nothing
}

TEST_F(StoredProcTest, FailuresWriteThePlaceAndTheMessage) {
    const struct {
        const char* label;
        const char* call;
        const char* message;
    } cases[] = {
        {"missing_named_input", "exec p_calc @b = 3, @total = @t out, @label = @l out",
         "参数未找到:A"},
        {"missing_named_output", "exec p_calc @a = 1, @b = 3, @total = @t out",
         "参数未找到:LABEL"},
        {"missing_positional_input", "exec p_calc 2", "参数未找到:B"},
        {"output_into_a_literal", "exec p_calc 2, 3, 4 out, @l out", "系统错误000021"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome =
            runText(std::string("declare @t int, @l varchar(30)\nprint 'start'\n") + c.call, &conn);
        EXPECT_EQ(outcome.error, std::string("t 第3行\r\n") + c.message);
        EXPECT_EQ(outcome.printed, std::string("start\nmsg: 第3行:\nmsg:") + c.message + "\n");
    }
}

// The integer input 'many' makes the database fail; that failure's text becomes both LastSqlError
// and the message after the place line.
TEST_F(StoredProcTest, DatabaseErrorIsKeptAsLastSqlError) {
    const Outcome outcome =
        runText("declare @t int, @l varchar(30)\nexec p_calc 'many', 3, @t out, @l out", &conn);
    ASSERT_FALSE(LastSqlError.empty());
    EXPECT_EQ(outcome.error, "t 第2行\r\n" + LastSqlError);
    EXPECT_EQ(outcome.printed, "msg: 第2行:\nmsg:" + LastSqlError + "\n");
}

// The two positionals fill a and b, so total has no argument. The window's place line starts with
// the header name "caller", while the error text still starts with "t".
TEST_F(StoredProcTest, HeaderNameLeadsTheFailurePlace) {
    const Outcome outcome =
        runText("create procedure caller as\ndeclare @t int\nexec p_calc 1, @t out", &conn);
    EXPECT_EQ(outcome.error, "t 第3行\r\n参数未找到:TOTAL");
    EXPECT_EQ(outcome.printed, "msg:caller 第3行:\nmsg:参数未找到:TOTAL\n");
}

// No connection is passed, so the db2 qualifier alone selects the connection registered under that
// name. The unregistered nodb fails when the call is resolved.
TEST_F(StoredProcTest, NamedDatabaseRunsOnItsConnection) {
    ConnectionList.add("db2", &conn);
    Outcome outcome =
        runText("declare @t int, @l varchar(30)\nexec db2.dbo.p_calc 4, 5, @t out, @l out\n"
                "print @t");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "9\n");

    outcome = runText("exec nodb.dbo.p_calc 4, 5");
    EXPECT_NE(outcome.error.find("编译prc对象失败:该名称的数据库未找到:nodb"), std::string::npos)
        << outcome.error;
}

// The first run fails because the procedure does not exist yet. Running the same entry again after
// creating it resolves the call anew and prints 6 * 7 = 42.
TEST_F(StoredProcTest, UnknownProcedureIsResolvedAgainOnTheNextRun) {
    Tfun_rec* entry =
        compiled("t", "declare @r int\nexec p_later 6, @r out\nprint @r", &conn);
    Outcome outcome = runEntry(entry);
    EXPECT_NE(outcome.error.find("编译prc对象失败:"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("P_LATER"), std::string::npos) << outcome.error;

    conn.executeDirect(
        "create procedure p_later (a integer) returns (r integer) as begin r = a * 7; end");
    outcome = runEntry(entry);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "42\n");
    FreeFunRec(entry);  // the procedure component goes before the procedure does
    // Dropped so the suite's shared database does not keep p_later for later tests or reruns.
    conn.executeDirect("drop procedure p_later");
}

}  // namespace
