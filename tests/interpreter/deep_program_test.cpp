// Programs shaped to exhaust the stack: long generated expressions, long in-lists, many jumps,
// deep nesting and endless recursion either run or fail with a message, never with a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/calls.h"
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
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.printed, c.printed);
        for (const char* name : {"down", "forever", "again"}) {
            if (const Tfun_rec* entry = FindFunRec(&conn, name)) {
                EXPECT_EQ(entry->depth, 0) << name;
            }
        }
    }
}

}  // namespace
