// Running programs: control flow, expressions, returns, arguments and their errors.
#include <gtest/gtest.h>

#include "foundation/globals.h"
#include "interpreter/assign.h"
#include "interpreter/calls.h"
#include "interpreter/records.h"
#include "interpreter/variables.h"
#include "run_harness.h"

namespace {

using run_harness::Outcome;
using run_harness::RunTest;

struct FlowCase {
    const char* name;
    const char* program;
    const char* printed;
};

const FlowCase kFlowCases[] = {
    {"while_counts", "declare @i int = 0\nwhile @i < 3\nbegin\n  set @i = @i + 1\n  print @i\nend",
     "1\n2\n3\n"},
    {"while_with_do_on_one_line", "declare @i int = 0 while @i < 2 do set @i = @i + 1 print @i",
     "2\n"},
    {"continue_skips_rest_of_pass",
     "declare @i int = 0\nwhile @i < 4\nbegin\n  set @i = @i + 1\n  if @i = 2 continue\n"
     "  print @i\nend\nprint 'after'",
     "1\n3\n4\nafter\n"},
    {"break_leaves_loop_and_clears_flag",
     "declare @i int = 0\nwhile 1 = 1\nbegin\n  set @i = @i + 1\n  if @i = 3 break\nend\n"
     "print @i\nwhile @i < 5 set @i = @i + 1\nprint @i",
     "3\n5\n"},
    {"break_in_nested_loop_leaves_inner_only",
     "declare @i int = 0, @j int = 0, @k int\nwhile @i < 2\nbegin\n  set @i = @i + 1\n"
     "  set @j = 0\n  while 1 = 1\n  begin\n    set @j = @j + 1\n    if @j = 2 break\n"
     "  end\n  set @k = @i * 10 + @j\n  print @k\nend",
     "12\n22\n"},
    {"if_else_chain",
     "declare @i int = 2\nif @i = 1 print 'one'\nelse if @i = 2 print 'two'\nelse print 'many'",
     "two\n"},
    {"if_without_semicolons_and_then",
     "declare @a int = 5 if @a > 1 then print 'big' else print 'small' print 'end'",
     "big\nend\n"},
    {"if_at_end_of_text_keeps_whole_condition", "declare @a int = 1\nif @a > 0 print 'yes'",
     "yes\n"},
    {"case_with_selector",
     "declare @i int = 2, @s varchar(10)\nset @s = case @i when 1 then 'one' when 2 then 'two' "
     "else 'many' end\nprint @s",
     "two\n"},
    {"case_searched_else",
     "declare @i int = 7, @s varchar(10)\nset @s = case when @i < 3 then 'low' when @i < 5 "
     "then 'mid' else 'high' end\nprint @s",
     "high\n"},
    {"goto_into_later_block",
     "print 'a'\ngoto later\nprint 'skipped'\nbegin\n  print 'skipped too'\n  later:\n"
     "  print 'b'\nend",
     "a\nb\n"},
    // A goto moves control: the walks it leaves end, and after the label's list control goes
    // on with what follows the enclosing statement.
    {"goto_backward_loops_without_repeating_the_rest",
     "declare @i int = 0\nl:\nset @i = @i + 1\nif @i < 10 goto l\nprint @i", "10\n"},
    {"goto_backward_inserts_once_per_pass",
     "declare @i int = 0, @n int = 0\nl:\nset @i = @i + 1\nset @n = @n + 1\n"
     "if @i < 3 begin print @i goto l end\nprint @n",
     "1\n2\n3\n"},
    {"goto_out_of_a_while_leaves_it",
     "declare @i int = 0\nwhile 1 = 1 begin set @i = @i + 1 if @i > 3 goto done end\n"
     "print 'never'\ndone: print @i",
     "4\n"},
    {"goto_into_later_block_goes_on_after_the_block",
     "goto x\nprint 'skipped'\nbegin\n  print 'skipped too'\n  x: print 'b'\n  print 'c'\n"
     "end\nprint 'after'",
     "b\nc\nafter\n"},
    {"goto_into_a_while_body_tests_the_condition_again",
     "declare @i int = 0\ngoto inside\nwhile @i < 3 begin\n  print 'top'\n"
     "  inside: set @i = @i + 1\n  print @i\nend\nprint 'end'",
     "1\ntop\n2\ntop\n3\nend\n"},
    {"goto_from_an_else_branch_to_an_earlier_label",
     "declare @i int = 0\nagain:\nif @i >= 2 print 'done'\nelse begin set @i = @i + 1 "
     "goto again end\nprint @i",
     "done\n2\n"},
    {"return_in_nested_block_stops_everything",
     "declare @i int = 0\nwhile @i < 10\nbegin\n  set @i = @i + 1\n  if @i = 2\n  begin\n"
     "    print 'leaving'\n    return\n  end\nend\nprint 'never'",
     "leaving\n"},
    {"precedence_and_numeric_arithmetic",
     "declare @n numeric(18,4) = 1.25, @k int = 2\nset @n = @n + @k * 3 - 1\nprint @n",
     "6.25\n"},
    {"system_variables", "print @@spid\nprint @@rowcount\nprint @@fetch_status", "1\n0\n-1\n"},
    {"case_without_else_whose_branches_miss_gives_null",
     "declare @x int = 5, @s varchar(10) = 'x'\nset @x = case when 1 = 2 then 1 end\n"
     "set @s = case 3 when 1 then 'a' when 2 then 'b' end\nif @x is null print 'x null'\n"
     "if @s is null print 's null'\nset @x = case when 1 = 2 then 1 end + 1\n"
     "if @x is null print 'sum null'\nset @x = case 2 when 1 then 10 when 2 then 20 end\nprint @x",
     "x null\ns null\nsum null\n20\n"},
    {"round_at_its_decimal_limit", "declare @n numeric(10,2)\nset @n = round(1.5, 10000)\nprint @n",
     "1.5\n"},
};

class ControlFlow : public RunTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ControlFlow, PrintsExpectedLines) {
    const Outcome outcome = run(GetParam().program);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Executor, ControlFlow, ::testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* program;
    const char* error;
    const char* printed;  // what ran before the error
};

const ErrorCase kErrorCases[] = {
    {"while_condition_not_bool", "print 'a'\nwhile 1\n  print 'x'",
     "t 第2行\r\n返回的值不为布尔类型:第2行7栏", "a\n"},
    {"if_condition_not_bool", "declare @i int = 3\n\nif @i + 1 print 'x'",
     "t 第3行\r\n返回的值不为布尔类型:第3行4栏", ""},
    {"division_by_zero_has_statement_place", "declare @i int = 0\nprint 'a'\nset @i = 5 / @i",
     "t 第3行\r\ndiv()函数:除数不能为零!", "a\n"},
    {"sql_without_sql_layer", "select 1 from rdb$database", "t 第1行\r\nSQL语句执行器未安装!",
     ""},
    {"unknown_program_called", "declare @r int\nset @r = nosuchfun(1)",
     "t 第2行\r\n对象不存在:nosuchfun", ""},
    // failures of conversions and decimal arithmetic carry the statement's place
    {"text_compared_with_a_number",
     "declare @a varchar(10)\nset @a = 'x'\nif @a > 1 print 'y'",
     "t 第3行\r\n'x' is not a valid floating point value", ""},
    {"text_assigned_to_an_int", "declare @i int\nprint 'a'\nset @i = 'abc'",
     "t 第3行\r\n'abc' is not a valid integer value", "a\n"},
    // numeric targets refuse texts that are no number, and floats that have no digits
    {"text_assigned_to_a_numeric", "declare @n numeric(10,2)\nprint 'a'\nset @n = 'abc'",
     "t 第3行\r\n'abc' is not a valid numeric value", "a\n"},
    {"text_with_a_comma_assigned_to_money", "declare @m money\nset @m = '12,50'",
     "t 第2行\r\n'12,50' is not a valid numeric value", ""},
    {"text_variable_assigned_to_a_decimal",
     "declare @s varchar(10) = '12abc', @d decimal(10,2)\nset @d = @s",
     "t 第2行\r\n'12abc' is not a valid numeric value", ""},
    {"date_text_cast_to_numeric",
     "declare @n numeric(10,2)\nset @n = cast('2020-02-29 13:14:15' as numeric(10,2))",
     "t 第2行\r\n'2020-02-29 13:14:15' is not a valid numeric value", ""},
    {"numeric_times_infinity",
     "declare @f float = 1e4000, @n numeric(10,2) = 2\nset @f = @f * @f\nset @n = @n * @f",
     "t 第3行\r\n数值超出范围:INF", ""},
    {"infinity_minus_a_numeric",
     "declare @f float = 1e4000, @n numeric(10,2) = 2\nset @f = -@f * @f\nset @n = @f - @n",
     "t 第3行\r\n数值超出范围:-INF", ""},
    {"nan_assigned_to_a_numeric",
     "declare @f float = 1e4000, @n numeric(10,2)\nset @f = @f * @f\nset @f = @f - @f\n"
     "set @n = @f",
     "t 第4行\r\n数值超出范围:NAN", ""},
    {"round_of_infinity",
     "declare @f float = 1e4000, @n numeric(10,2)\nset @f = @f * @f\nset @n = round(@f, 2)",
     "t 第3行\r\n数值超出范围:INF", ""},
    {"round_past_its_decimals", "declare @n numeric(10,2)\nset @n = round(1.5, 10001)",
     "t 第2行\r\nRound()函数的小数位数不能超过10000!", ""},
};

class RunErrors : public RunTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RunErrors, FailWithMessageAndPlace) {
    const Outcome outcome = run(GetParam().program);
    EXPECT_EQ(outcome.error, GetParam().error);
    EXPECT_EQ(outcome.printed, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Executor, RunErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A procedure called in function form on the line after a declare or a print starts a
// statement of its own: it was once swallowed by the declare or read as print's argument.
TEST_F(RunTest, CallAfterDeclareOrPrintRunsAsItsOwnStatement) {
    const struct {
        const char* program;
        const char* printed;
    } cases[] = {
        {"declare @i int = 1\nraiserror('bad', 16, 1)\nprint 'b'", ""},
        {"declare @i int\nraiserror('bad', 16, 1)", ""},
        {"print 'a'\nraiserror('bad', 16, 1)", "a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const Outcome outcome = run(c.program);
        EXPECT_EQ(outcome.printed, c.printed);
        EXPECT_EQ(outcome.error.rfind("t 第2行\r\n", 0), 0u) << outcome.error;
        EXPECT_NE(outcome.error.find("bad"), std::string::npos) << outcome.error;
    }
}

// ---- results, arguments and parameters ----

Tvar_rec* literalArgument(Tuser_fun* owner, Tvar_rec* after, int value) {
    Tvar_rec* argument = NewVar(owner, after, false);
    argument->token_kind = 26;
    argument->type_code = TypeCode::Integer;
    argument->number_value = value;
    argument->null_flag = 0;
    return argument;
}

TEST_F(RunTest, ReturnValueOfFunctionIsTheResult) {
    Tfun_rec* entry = compiled("f", "create function f(@a int) returns int as\nbegin\n"
                                    "  if @a > 0\n  begin\n    return @a * 2\n  end\n"
                                    "  return 0\nend");
    Tuser_fun* program = entry->program.get();
    Tdata_rec result;
    result.token_kind = 23;
    RunWithArguments(program, nullptr, nullptr, false, &result, literalArgument(program, nullptr, 21));
    EXPECT_EQ(result.type_code, TypeCode::Integer);
    EXPECT_EQ(result.number_value, 42);
}

TEST_F(RunTest, ParametersTakeDefaultsAndRefuseMissingOrExtraArguments) {
    Tfun_rec* entry = compiled("p", "create procedure p(@a int, @b int = 5) as\ndeclare @s int\n"
                                    "set @s = @a + @b\nprint @s");
    Tuser_fun* program = entry->program.get();
    run_harness::RecordingWindow window;

    RunWithArguments(program, &window, nullptr, false, nullptr, literalArgument(program, nullptr, 1));
    EXPECT_EQ(window.lines, "6\n");

    Tvar_rec* two = literalArgument(program, nullptr, 1);
    literalArgument(program, two, 2);
    RunWithArguments(program, &window, nullptr, false, nullptr, two);
    EXPECT_EQ(window.lines, "6\n3\n");

    try {
        RunWithArguments(program, &window, nullptr, false, nullptr, nullptr);
        ADD_FAILURE() << "a missing argument without default ran";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "p \r\n未给函数p的参数:@a赋值");
    }
    Tvar_rec* three = literalArgument(program, nullptr, 1);
    literalArgument(program, literalArgument(program, three, 2), 3);
    try {
        RunWithArguments(program, &window, nullptr, false, nullptr, three);
        ADD_FAILURE() << "an extra argument was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "p \r\n多传入参数");
    }
    EXPECT_EQ(entry->depth, 0);
    FreeArgumentChain(program, three);
}

TEST_F(RunTest, RecompileRefusedWhileRunning) {
    // A program that recompiles itself through a call would free the tree it runs on.
    Tfun_rec* entry = compiled("self", "print 1");
    Tuser_fun* program = entry->program.get();
    ++program->walks_in_progress;
    try {
        CompileProgram(program);
        ADD_FAILURE() << "compiled a running program";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "程序正在运行,不能重新编译!");
    }
    --program->walks_in_progress;
    EXPECT_NO_THROW(CompileProgram(program));
}

TEST_F(RunTest, SystemVariablesComeFirstAndResetEachRun) {
    Tfun_rec* entry = compiled("t", "set @@rowcount = 7\ndeclare @x int");
    Tuser_fun* program = entry->program.get();
    std::string names;
    for (const Tvar_rec* v = program->variables; v; v = v->next) names += v->name + " ";
    EXPECT_EQ(names, "@@fetch_status @@rowcount @@getdate @@spid @x ");
    RunWithArguments(program, nullptr, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(FindSystemVariable(program, "@@rowcount")->number_value, 7);
    InitSystemVars(program, false);
    EXPECT_EQ(FindSystemVariable(program, "@@rowcount")->number_value, 0);
    EXPECT_EQ(FindSystemVariable(program, "@@getdate")->date_value, ProgramStartTime);
}

TEST_F(RunTest, EmptyTextRunsNothing) {
    const Outcome outcome = run("");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "");
}

}  // namespace
