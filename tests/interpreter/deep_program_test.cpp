// Programs shaped to exhaust the stack: long generated expressions, long in-lists, many jumps,
// deep nesting and endless recursion either run or fail with a message, never with a crash.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/expression_depth.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::Outcome;
using testing_support::TempDatabase;

std::string repeated(const std::string& item, const std::string& separator, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? separator : "") + item;
    return text;
}

std::string numbersUpTo(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i);
    return text;
}

struct DeepCase {
    const char* name;
    std::string program;
    std::string printed;
    std::string error;
};

std::vector<DeepCase> deepCases() {
    return {
        {"sum_of_20000_terms",
         "declare @i int\nset @i = " + repeated("1", "+", 20000) + "\nprint @i", "20000\n", ""},
        {"concatenation_of_20000_texts",
         "declare @s varchar(30000), @n int\nset @s = " + repeated("'a'", "+", 20000) +
             "\nset @n = len(@s)\nprint @n",
         "20000\n", ""},
        {"and_chain_of_20000_conditions",
         "if " + repeated("1 = 1", " and ", 20000) + " print 'all'", "all\n", ""},
        {"or_chain_whose_last_condition_holds",
         "if " + repeated("1 = 2", " or ", 20000) + " or 2 = 2 print 'one'", "one\n", ""},
        {"in_list_of_100000_values",
         "if 99999 in (" + numbersUpTo(100000) + ") print 'in'\nif 100000 in (" +
             numbersUpTo(100000) + ") print 'wrong'",
         "in\n", ""},
        {"20000_backward_jumps",
         "declare @i int = 0\nl:\nset @i = @i + 1\nif @i < 20000 goto l\nprint @i", "20000\n",
         ""},
        {"nesting_at_the_limit_runs",
         "if " + repeated("not", " ", kMaxExpressionDepth - 2) + " 1 = 1 print 'even'", "even\n",
         ""},
        {"100000_nested_nots_refused_when_compiling",
         "print 'never'\nif " + repeated("not", " ", 100000) + " 1 = 1 print 'x'", "",
         "t \r\n表达式嵌套层次过深:第2行4栏"},
    };
}

class DeepPrograms : public run_harness::RunTest {};

TEST_F(DeepPrograms, RunOrFailWithAMessage) {
    for (const DeepCase& c : deepCases()) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.program);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.printed, c.printed);
    }
}

// The resident size of the process, from /proc/self/statm.
std::size_t residentBytes() {
    std::size_t pages = 0;
    std::size_t resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A function that passes a text of 160 KB down 400 levels, each level holding it as its
// parameter and in a variable of its own; the caller builds the text by doubling.
constexpr const char* kTextCarrier =
    "create function carry(@n int, @s varchar(32000)) returns int as\nbegin\n"
    "declare @t varchar(32000)\nset @t = @s\nif @n <= 0 return len(@t)\n"
    "return carry(@n - 1, @t) + 1\nend";
constexpr const char* kCarryDown =
    "declare @r int, @s varchar(32000)\nset @s = 'xxxxxxxxxx'\nset @r = 0\n"
    "while @r < 14 begin\nset @s = @s + @s\nset @r = @r + 1\nend\n"
    "set @r = carry(400, @s)\nprint @r";

// What a run's levels held is given back when it ends: the process returns to about its size
// before the run, and stays there through the next run.
TEST_F(DeepPrograms, ADeepRunGivesItsLevelsMemoryBack) {
    compiled("carry", kTextCarrier);
    run("print 1");
    const std::size_t before = residentBytes();
    const Outcome deep = run(kCarryDown);
    EXPECT_EQ(deep.error, "");
    EXPECT_EQ(deep.printed, "164240\n");
    const std::size_t after = residentBytes();
    run("print 1");
    const std::size_t afterNext = residentBytes();
    constexpr std::size_t kSlack = std::size_t{32} << 20;  // 400 levels held about 250 MB
    EXPECT_LT(after, before + kSlack) << (after >> 20) << " MB after, " << (before >> 20) << " before";
    EXPECT_LT(afterNext, before + kSlack) << (afterNext >> 20) << " MB after the next run";
}

// A case that gives its result, or stops with the nesting error at a level the stack decides.
bool nestingOrResult(const std::string& error) {
    return error.empty() || error.ends_with(kCallNestingTooDeep);
}

// Recursion of stored programs stops at a stated depth with the innermost call's place.
class DeepCalls : public run_harness::RunTest {
protected:
    void SetUp() override {
        CurrentConnection = &conn;
        store("down",
              "create function down(@n int) returns int as\nbegin\n  if @n <= 0 return 0\n"
              "  return down(@n - 1) + 1\nend");
        store("forever", "create function forever(@n int) returns int as\nreturn forever(@n + 1)");
        store("again", "create procedure again(@n int) as\nbegin\n  set @n = @n + 1\n"
                       "  exec again @n\nend");
    }

    void store(const std::string& name, const std::string& data) {
        fb::Query insert(&conn, "insert into p_object (obj_name, data, flag) "
                                "values (:obj_name, :data, '1')");
        insert.params().byName("obj_name").setValue(fb::Value::text(name));
        insert.params().byName("data").setValue(fb::Value::text(data));
        insert.execute();
    }

    TempDatabase db{"create table p_object (obj_name varchar(100) not null primary key, "
                    "data blob sub_type text, flag varchar(20))"};
    fb::Connection& conn = db.connection();
};

TEST_F(DeepCalls, RecursionRunsUpToTheLimitAndStopsBeyondIt) {
    const std::string limit = std::to_string(kMaxCallNesting - 1);
    const std::string nested = std::string("down 第4行\r\n") + kCallNestingTooDeep;
    const struct {
        std::string program;
        std::string printed;
        std::string error;
    } cases[] = {
        {"declare @r int\nset @r = down(1000)\nprint @r", "1000\n", ""},
        {"declare @r int\nset @r = down(" + limit + ")\nprint @r", limit + "\n", ""},
        {"declare @r int\nset @r = down(" + std::to_string(kMaxCallNesting) + ")\nprint @r", "",
         nested},
        {"declare @r int\nset @r = forever(1)",
         "", std::string("forever 第2行\r\n") + kCallNestingTooDeep},
        {"exec again 1", "", std::string("again 第4行\r\n") + kCallNestingTooDeep},
        // the failed run left no activation behind: the same program runs again
        {"declare @r int\nset @r = down(3)\nprint @r", "3\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const Outcome outcome = run(c.program, &conn);
        if (!(nestingOrResult(c.error) && run_harness::stoppedEarlierOnOwnStack(outcome))) {
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.printed, c.printed);
        }
        for (const char* name : {"down", "forever", "again"}) {
            if (const Tfun_rec* entry = FindFunRec(&conn, name)) {
                EXPECT_EQ(entry->depth, 0) << name;
            }
        }
    }
}

// Text nested count times: each level opens before the inner text and closes after it.
std::string nested(const std::string& open, const std::string& inner, const std::string& close,
                   int count) {
    std::string text = inner;
    for (int i = 0; i < count; ++i) text = open + "\n" + text + "\n" + close;
    return text;
}

std::string function(const std::string& name, const std::string& body) {
    return "create function " + name + "(@n int) returns int as\nbegin\n" + body +
           "\nreturn 0\nend";
}

std::string procedure(const std::string& name, const std::string& body) {
    return "create procedure " + name + "(@n int) as\nbegin\n" + body + "\nend";
}

std::string ifs(const std::string& inner, int count) {
    return nested("if @n > 0 begin", inner, "end", count);
}

// The deepest nesting of "if @n > 0 begin" blocks the parser accepts: two levels each.
constexpr int kDeepestIfs = 498;

struct NestedCallCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    std::string program;
    std::string printed;
    std::string error;
};

std::string depthError(const std::string& callee, int line) {
    return callee + " 第" + std::to_string(line) + "行\r\n" + kCallNestingTooDeep;
}

// Each enclosing block and expression adds to the stack each call takes: calls within the
// limits of the language return their result whatever they sit in, and calls past them stop
// with the nesting message, never by running out of stack.
std::vector<NestedCallCase> nestedCallCases() {
    const std::string limit = std::to_string(kMaxCallNesting - 1);
    const std::string countDown = "return f(@n - 1) + 1";
    const std::string atLimit = "declare @r int\nset @r = f(" + limit + ")\nprint @r";
    return {
        {"endless_recursion_inside_5_ifs", {{"f", function("f", ifs("return f(@n + 1)", 5))}},
         "declare @r int\nset @r = f(1)", "", depthError("f", 8)},
        {"endless_recursion_inside_10_ifs", {{"f", function("f", ifs("return f(@n + 1)", 10))}},
         "declare @r int\nset @r = f(1)", "", depthError("f", 13)},
        {"f_1000_inside_15_ifs", {{"f", function("f", ifs(countDown, 15))}},
         "declare @r int\nset @r = f(1000)\nprint @r", "1000\n", ""},
        {"calls_at_the_limit_inside_the_deepest_ifs",
         {{"f", function("f", ifs(countDown, kDeepestIfs))}}, atLimit, limit + "\n", ""},
        {"endless_recursion_inside_the_deepest_ifs",
         {{"f", function("f", ifs("return f(@n + 1)", kDeepestIfs))}},
         "declare @r int\nset @r = f(1)", "", depthError("f", kDeepestIfs + 3)},
        {"endless_exec_inside_10_whiles",
         {{"p", procedure("p", nested("while @n > 0 begin", "set @n = @n + 1\nexec p @n", "end",
                                      10))}},
         "exec p 1", "", depthError("p", 14)},
        {"exec_at_the_limit_inside_100_whiles",
         {{"p", procedure("p", nested("while @n > 0 begin",
                                      "set @n = @n - 1\nif @n > 0 exec p @n\nelse print 'bottom'",
                                      "break\nend", 100))}},
         "exec p " + std::to_string(kMaxCallNesting), "bottom\n", ""},
        {"endless_exec_inside_300_blocks",
         {{"p", procedure("p", nested("begin", "set @n = @n + 1\nexec p @n", "end", 300))}},
         "exec p 1", "", depthError("p", 304)},
        {"exec_at_the_limit_inside_300_blocks",
         {{"p", procedure("p", nested("begin",
                                      "set @n = @n - 1\nif @n > 0 exec p @n\nelse print 'bottom'",
                                      "end", 300))}},
         "exec p " + std::to_string(kMaxCallNesting), "bottom\n", ""},
        {"call_inside_500_parentheses",
         {{"f", function("f", "if @n > 0 return " + std::string(500, '(') + "f(@n - 1)" +
                                  std::string(500, ')') + " + 1")}},
         atLimit, limit + "\n", ""},
        {"call_inside_500_nested_sums",
         {{"f", function("f", "if @n > 0 return " + nested("1 + (", "f(@n - 1)", ")", 500) +
                                  " - 499")}},
         atLimit, limit + "\n", ""},
        {"mutual_recursion_inside_10_ifs",
         {{"a", function("a", ifs("return b(@n - 1) + 1", 10))},
          {"b", function("b", ifs("return a(@n - 1) + 1", 10))}},
         "declare @r int\nset @r = a(" + limit + ")\nprint @r", limit + "\n", ""},
        {"endless_mutual_recursion_inside_10_ifs",
         {{"a", function("a", ifs("return b(@n + 1)", 10))},
          {"b", function("b", ifs("return a(@n + 1)", 10))}},
         "declare @r int\nset @r = a(1)", "", depthError(kMaxCallNesting % 2 ? "a" : "b", 13)},
    };
}

TEST_F(DeepCalls, CallsInsideNestedBlocksRunOrStopAtTheCallLimit) {
    for (const NestedCallCase& c : nestedCallCases()) {
        SCOPED_TRACE(c.name);
        fb::Query(&conn, "delete from p_object").execute();
        for (const auto& [name, text] : c.stored) store(name, text);
        const Outcome outcome = run(c.program, &conn);
        if (!(nestingOrResult(c.error) && run_harness::stoppedEarlierOnOwnStack(outcome))) {
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.printed, c.printed);
        }
        for (const auto& stored : c.stored) {
            if (const Tfun_rec* entry = FindFunRec(&conn, stored.first)) {
                EXPECT_EQ(entry->depth, 0) << stored.first;
            }
        }
        FreeAllFunRecs();
    }
}

// Runs the work on a new thread whose stack holds the given bytes.
void onThread(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto* task = new std::function<void()>(work);
    const int failed = pthread_create(
        &thread, &attributes,
        [](void* job) -> void* {
            auto* own = static_cast<std::function<void()>*>(job);
            (*own)();
            delete own;
            return nullptr;
        },
        task);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete task;
        return;
    }
    pthread_join(thread, nullptr);
}

// The bytes the process has mapped, from /proc/self/statm.
std::size_t mappedBytes() {
    std::size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct LimitCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    std::string program;
    std::size_t room;         // the address space left beside what the process has mapped
    // The stack of a thread of its own the program runs on; 0 runs it on the main thread, as
    // the workbench does (a new thread's allocations take the address space in large steps).
    std::size_t threadStack;
    std::string outcome;      // "[" printed "|" error "]", as a regular expression
};

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

std::vector<LimitCase> limitCases() {
    const std::string text20k = "'" + std::string(20000, 'x') + "'";
    const std::string nesting = std::string("\r\n") + kCallNestingTooDeep;
    const std::string outOfMemory = std::string("\r\n") + kOutOfMemory;
    const std::string cursorLevel =
        "create procedure p_cur(@n int) as\nbegin\ndeclare @name varchar(100)\n"
        "declare c cursor for select obj_name from p_object\nopen c\n"
        "fetch next from c into @name\nif @n > 0 begin\nset @n = @n - 1\nexec p_cur @n\nend\n"
        "else print 'bottom'\nclose c\ndeallocate c\nend";
    // About what a limit of 400,000 KB leaves the workbench when it runs a program.
    const std::size_t workbenchRoom = 160 * kMegabyte;
    return {
        {"sum_of_200000_terms", {}, "declare @i int\nset @i = " + repeated("1", "+", 200000) +
         "\nprint @i", workbenchRoom, 0, "\\[200000\n\\|\\]"},
        {"or_chain_of_100000_conditions", {},
         "if " + repeated("1 = 2", " or ", 100000) + " or 2 = 2 print 'one'", workbenchRoom,
         0, "\\[one\n\\|\\]"},
        {"1499_levels_of_20_kb_texts",
         {{"carry", kTextCarrier}},
         "declare @r int, @s varchar(32000)\nset @s = " + text20k +
             "\nset @r = carry(1499, @s)\nprint @r",
         workbenchRoom, 0, "\\[21499\n\\|\\]"},
        {"1499_levels_of_160_kb_texts_run_out_of_memory",
         {{"carry", kTextCarrier}}, std::string(kCarryDown).replace(
             std::string(kCarryDown).find("400"), 3, "1499"),
         workbenchRoom, 0, "\\[\\|carry 第[0-9]+行" + outOfMemory + "\\]"},
        // No run stack fits beside 12 MB: the cursors open on a thread's own 256 KB.
        {"cursor_at_each_level_on_a_small_stack",
         {{"p_cur", cursorLevel}}, "exec p_cur 100", 12 * kMegabyte, 256 << 10,
         "\\[\\|p_cur 第[0-9]+行" + nesting + "\\]"},
        {"cursor_at_a_few_levels_on_a_small_stack",
         {{"p_cur", cursorLevel}}, "exec p_cur 3", 12 * kMegabyte, 256 << 10,
         "\\[bottom\n\\|\\]"},
    };
}

// Programs under a limit of the address space, on a thread's stack of a given size: what fits
// the memory the limit leaves runs as it ran before there was a run stack, what does not ends
// with the out-of-memory message at its statement, and every nesting ends in its result or the
// nesting message; never a signal, never a bare allocation failure.
class DeepCallsDeathTest : public DeepCalls {
protected:
    // Meant for a child process: the limit stays. Writes what became of the run, then ends.
    [[noreturn]] void runUnderLimit(const LimitCase& c) {
        const rlimit limit{mappedBytes() + c.room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        Outcome outcome;
        if (c.threadStack)
            onThread(c.threadStack, [&] { outcome = run(c.program, &conn); });
        else
            outcome = run(c.program, &conn);
        std::fprintf(stderr, "[%s|%s]", outcome.printed.c_str(), outcome.error.c_str());
        std::_Exit(0);
    }

private:
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

TEST_F(DeepCallsDeathTest, LimitedMemoryEndsInTheResultOrAMessage) {
    // The address sanitizer's allocator maps its address space up front: no limit bounds it.
    if (!kSwitchesToRunStack) GTEST_SKIP() << "the allocator is the sanitizer's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const LimitCase& c : limitCases()) {
        SCOPED_TRACE(c.name);
        fb::Query(&conn, "delete from p_object").execute();
        for (const auto& [name, text] : c.stored) store(name, text);
        EXPECT_EXIT(runUnderLimit(c), testing::ExitedWithCode(0), c.outcome);
    }
}

}  // namespace
