// Programs calling programs stored in p_object of a real embedded database: functions in
// expressions, exec of procedures, output parameters, recursion, a callee's errors, and the
// reload of a callee whose stored flag changed.
#include <gtest/gtest.h>

#include <string>

#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::Outcome;
using testing_support::TempDatabase;

class ProgramCalls : public run_harness::RunTest {
protected:
    void SetUp() override { CurrentConnection = &conn; }

    void store(const std::string& name, const std::string& data, const std::string& flag) {
        fb::Query upsert(&conn,
                         "update or insert into p_object (obj_name, data, flag) "
                         "values (:obj_name, :data, :flag) matching (obj_name)");
        upsert.params().byName("obj_name").setValue(fb::Value::text(name));
        upsert.params().byName("data").setValue(fb::Value::text(data));
        upsert.params().byName("flag").setValue(fb::Value::text(flag));
        upsert.execute();
    }

    TempDatabase db{"create table p_object (obj_name varchar(100) not null primary key, "
                    "data blob sub_type text, flag varchar(20))"};
    fb::Connection& conn = db.connection();
};

TEST_F(ProgramCalls, FunctionsAndProceduresRunFromTheirStoredSource) {
    store("twice", "create function twice(@a int) returns int as\nreturn @a * 2", "1");
    store("show", "create procedure show(@v int) as\nprint @v", "1");
    const Outcome outcome = run("declare @r int\nset @r = twice(21)\nprint @r\nexec show 5", &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "42\n5\n");
}

TEST_F(ProgramCalls, OutputParameterReachesTheCallersVariable) {
    store("incr", "create procedure incr(@v int out, @by int = 1) as\nset @v = @v + @by", "1");
    const Outcome outcome =
        run("declare @x int = 1\nexec incr @x out\nprint @x\nexec incr @x out, 10\nprint @x", &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "2\n12\n");
}

TEST_F(ProgramCalls, RecursiveFunctionCompilesAndReturnsToEachCaller) {
    // Its own name is a call before its program kind is known, and an inner return must not
    // end the outer activations.
    store("fact",
          "create function fact(@n int) returns int as\nbegin\n  if @n <= 1 return 1\n"
          "  return @n * fact(@n - 1)\nend",
          "1");
    const Outcome outcome = run("declare @r int\nset @r = fact(5)\nprint @r", &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "120\n");
    EXPECT_EQ(FindFunRec(&conn, "fact")->depth, 0);
}

TEST_F(ProgramCalls, CalleeErrorCarriesTheCalleesNameAndLine) {
    store("p2", "create procedure p2 as\ndeclare @i int = 0\nset @i = 1 / @i", "1");
    const Outcome outcome = run("print 'before'\nexec p2\nprint 'after'", &conn);
    EXPECT_EQ(outcome.printed, "before\n");
    EXPECT_EQ(outcome.error.rfind("t 第2行\r\np2.", 0), 0u) << outcome.error;
    EXPECT_NE(outcome.error.find("p2 第3行\r\ndiv()函数:除数不能为零!"), std::string::npos)
        << outcome.error;
}

TEST_F(ProgramCalls, CalleeCompileErrorCarriesTheCalleesName) {
    store("bad", "create function bad(@n int) returns int as\nbegin\n  return @n +\nend", "1");
    store("badp", "create procedure badp as\nbegin\n  if 1 = 1\nend", "1");
    const struct {
        const char* program;
        const char* error;
    } cases[] = {
        {"declare @r int\nset @r = bad(1)",
         "t 第2行\r\nbad.bad 第3行10栏\r\n右边缺少运算值:第3行13栏"},
        {"print 'a'\nexec badp", "t 第2行\r\nbadp.badp 第4行1栏\r\n语法分析错误,关键字未解析:第4行1栏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(c.program, &conn).error, c.error);
    }
}

TEST_F(ProgramCalls, MissingProgramFailsWithItsLowerCaseName) {
    // A call in an expression names a program; exec of an unknown name is taken for a
    // procedure of the database, which the catalog then refuses.
    Outcome outcome = run("declare @r int\nset @r = NoSuchFun(1)", &conn);
    EXPECT_NE(outcome.error.find("对象不存在:nosuchfun"), std::string::npos) << outcome.error;
    outcome = run("exec NoSuchProc 1", &conn);
    EXPECT_EQ(outcome.error.rfind("t \r\n编译prc对象失败:", 0), 0u) << outcome.error;
}

TEST_F(ProgramCalls, StaleCalleeIsReloadedOnlyWhenItsFlagChanged) {
    store("greet", "create procedure greet as\nprint 'old'", "1");
    const std::string caller = "exec greet";
    Tfun_rec* entry = compiled("caller", caller, &conn);
    run_harness::RecordingWindow window;
    auto runCaller = [&] {
        RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
    };
    runCaller();

    // A new source under the same flag: an editor compile flags every entry stale, and the
    // unchanged flag keeps the compiled callee.
    store("greet", "create procedure greet as\nprint 'new'", "1");
    FlagStaleFunRecs(entry);
    runCaller();
    store("greet", "create procedure greet as\nprint 'newer'", "2");
    runCaller();  // not flagged stale since: still the old tree
    FlagStaleFunRecs(entry);
    runCaller();
    EXPECT_EQ(window.lines, "old\nold\nold\nnewer\n");
}

}  // namespace

namespace {

// Built-ins that run program text give no value: an exec statement, which has no result to
// give them, still runs them.
TEST_F(ProgramCalls, ExecStatementRunsTextRunningBuiltins) {
    const Outcome outcome = run(
        "declare @v int = 4\nexec sp_executesql 'set @x = @x * 10', '@x int out', @v out\n"
        "print @v",
        &conn);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.printed, "40\n");
}

}  // namespace
