// The place an interpreter error carries beside its text: where compile and run-time errors
// arise, which place a raised-again error keeps, and that errors of ours alone become messages.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/runtime_error.h"
#include "placed_node.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

// Failures show the place, not its bytes.
void PrintTo(const ErrorPlace& place, std::ostream* out) {
    *out << "{\"" << place.program << "\", " << place.line << ", " << place.column << "}";
}

namespace {

using testing_support::TempDatabase;

// What failureOf caught: the error's text and its place, both left default when no
// InterpreterError arrives.
struct Failure {
    std::string message;
    ErrorPlace place;
};

class ErrorPlaces : public run_harness::RunTest {
protected:
    // Compiles and runs the text as program "t"; the error raised, which must be ours.
    Failure failureOf(const std::string& text, fb::Connection* connection = nullptr) {
        // Stays default when nothing is thrown, so the caller's own comparisons fail beside the
        // ADD_FAILURE.
        Failure failure;
        run_harness::RecordingWindow window;
        // The connection is handed to the new entry; CalleePlaces passes its test database here so
        // called programs can be found.
        Tfun_rec* entry = CreateFunRec("t", connection, text, "", nullptr);
        try {
            // Compiling comes first, so a compile error is caught before RunWithArguments is
            // reached.
            CompileProgram(entry->program.get());
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const InterpreterError& e) {
            failure = {e.what(), e.place()};
        }
        // Running leaves the global output pointing at the window, which is destroyed on return,
        // so it is cleared first.
        OutputControl = nullptr;
        FreeFunRec(entry);
        return failure;
    }
};

TEST(ErrorPlace, RaisedErrorsCarryTheNodeOrTheGivenPlace) {
    PlacedNode placed;
    Tfun_rec& entry = placed.entry;
    Tnode_rec* node = placed.node;

    // Three inner errors: one of ours with a place, one of ours without, and a plain
    // std::runtime_error.
    const InterpreterError placedInner("inner", ErrorPlace{"callee", 7, 3});
    const InterpreterError placelessInner("inner");
    const std::runtime_error foreignInner("inner");
    struct Case {
        const char* name;
        bool bound;
        const std::exception* inner;
        ErrorPlace expected;
    };
    const Case cases[] = {
        {"unbound node: its first token", false, nullptr, {"p_calc", 2, 8}},
        {"bound node: its line alone", true, nullptr, {"p_calc", 2, 0}},
        {"inner place kept", true, &placedInner, {"callee", 7, 3}},
        {"inner without a place: the node's", true, &placelessInner, {"p_calc", 2, 0}},
        {"not our error: the node's", false, &foreignInner, {"p_calc", 2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case flips only the bound flag on the same node, so the expected line stays 2 and
        // only the column differs (8 or 0).
        node->bound = c.bound;
        try {
            if (c.inner)
                RaiseRuntimeError(&entry, node, "boom", *c.inner);
            else
                RaiseRuntimeError(&entry, node, "boom");
            FAIL();
        } catch (const InterpreterError& e) {
            EXPECT_EQ(e.place(), c.expected);
            // The text never depends on the inner error: every case must match the text
            // RuntimeErrorText builds from the entry, the node and "boom".
            EXPECT_EQ(std::string(e.what()), RuntimeErrorText(&entry, node, "boom"));
        }
    }
    // With no node there is nothing to place: the program name stays, line and column are 0, and
    // known() reports false.
    try {
        RaiseRuntimeError(&entry, nullptr, "boom");
    } catch (const InterpreterError& e) {
        EXPECT_EQ(e.place(), (ErrorPlace{"p_calc", 0, 0}));
        EXPECT_FALSE(e.place().known());
    }
}

TEST_F(ErrorPlaces, CompileErrorsNameLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
        int line;
        int column;
    };
    const Case cases[] = {
        {"print 'a\nprint 1", "字符引号不对称,行:1列:7", 1, 7},
        {"declare @i int\ndeclare @x foo", "未知的变量类型:foo 在 第2行12栏", 2, 12},
        {"declare @i int\nset @i = 1 +\n", "t 第2行5栏\r\n右边缺少运算值:第2行12栏", 2, 12},
        {"declare @i int\nset @i = 1\nset 5 = 2", "t \r\n不能对非变量赋值操作,第3行5栏", 3, 5},
        {"declare @i int\nset @i = 1\ngoto nowhere",
         "t 第3行6栏\r\n未找到定义的标签:nowhere 位置：第3行6栏", 3, 6},
        {"declare @i varchar(0)", "变量类型长度申明错误,第1行,类型:varchar", 1, 20},
        {"declare @i int\n  set @i = 'x' + 1n2",
         "'1n2' is not a valid floating point value\r\n第2行18栏", 2, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Failure failure = failureOf(c.text);
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.place, (ErrorPlace{"t", c.line, c.column}));
    }
}

TEST_F(ErrorPlaces, RunTimeErrorNamesTheStatementsLine) {
    const Failure failure = failureOf("declare @i int\nset @i = 0\nprint 1\nset @i = 1 / @i");
    // The text must carry the program name and line of the failing statement followed by CRLF; the
    // column is absent.
    EXPECT_NE(failure.message.find("t 第4行\r\n"), std::string::npos) << failure.message;
    EXPECT_EQ(failure.place, (ErrorPlace{"t", 4, 0}));
}

// A print whose window fails as no user error can: the fault of ours must not become a message.
class FaultyWindow final : public DebugWindow {
public:
    // An out_of_range is a standard exception and not an InterpreterError, so the interpreter must
    // let it pass unchanged.
    void PrintText(const std::string&) override { throw std::out_of_range("fault"); }
    void PrintInteger(std::int64_t) override { throw std::out_of_range("fault"); }
    // The other window calls do nothing, so only printing faults.
    void MessageText(const std::string&) override {}
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override {}
};

TEST_F(ErrorPlaces, FaultsOfOursAreNotTurnedIntoMessages) {
    // Both a direct print and a print reached after built-in calls must let the window's fault
    // escape as the same std::out_of_range.
    for (const char* text : {"print 'x'", "declare @i int = 3\nset @i = len(char(@i))\nprint @i"}) {
        SCOPED_TRACE(text);
        FaultyWindow window;
        Tfun_rec* entry = compiled("t", text);
        EXPECT_THROW(
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr),
            std::out_of_range);
        OutputControl = nullptr;
        FreeFunRec(entry);
    }
}

// Keeps called programs as rows of a p_object table in a temporary database.
class CalleePlaces : public ErrorPlaces {
protected:
    // Points the global current connection at the test database before each test.
    void SetUp() override { CurrentConnection = &conn; }

    // "update or insert ... matching (obj_name)" replaces a program stored twice under one name
    // instead of adding a second row.
    void store(const std::string& name, const std::string& data) {
        fb::Query upsert(&conn,
                         "update or insert into p_object (obj_name, data, flag) "
                         "values (:obj_name, :data, '1') matching (obj_name)");
        upsert.params().byName("obj_name").setValue(fb::Value::text(name));
        upsert.params().byName("data").setValue(fb::Value::text(data));
        upsert.execute();
    }

    TempDatabase db{
        "create table p_object (obj_name varchar(100) not null primary key, "
        "data blob sub_type text, flag varchar(20))"};
    // Declared after db, so db is built first and this reference binds to its live connection.
    fb::Connection& conn = db.connection();
};

// The caller's message names the call; the place is the callee's, where the user must look.
TEST_F(CalleePlaces, ErrorOfACalledProgramKeepsTheCalleesPlace) {
    store("p2", "create procedure p2 as\ndeclare @i int = 0\nset @i = 1 / @i");
    store("f3", "create function f3(@a int) returns int as\nreturn @a +");
    store("p4", "create procedure p4 as\nexec p2");
    struct Case {
        const char* caller;
        const char* messageStart;
        ErrorPlace expected;
    };
    // The message starts with the caller's place line; the place is the callee's. For p4 calling
    // p2 the place is the innermost p2's, while the message names p4.
    const Case cases[] = {
        {"print 'before'\nexec p2", "t 第2行\r\np2.", {"p2", 3, 0}},
        {"declare @r int\n\nset @r = f3(1)", "t 第3行\r\n", {"f3", 2, 11}},
        {"exec p4", "t 第1行\r\np4.", {"p2", 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        const Failure failure = failureOf(c.caller, &conn);
        // rfind with start 0 can only match at 0, so this checks that the message begins with
        // messageStart.
        EXPECT_EQ(failure.message.rfind(c.messageStart, 0), 0u) << failure.message;
        EXPECT_EQ(failure.place, c.expected);
    }
}

}  // namespace
