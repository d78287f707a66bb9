// The state a run sets for its statements (output window, current entry, current connection)
// comes back as it was when the run ends, normally or by an error, also around the nested
// runs of calls and dynamic texts.
#include "interpreter/run_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interpreter/runtime_error.h"
#include "platform/fb/query.h"
#include "platform/user_error.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::RecordingWindow;
using testing_support::TempDatabase;

// Notes whether a run was in progress whenever print lets the event loop turn.
class EventPassWindow final : public DebugWindow {
public:
    std::string lines;
    bool runSeenInProgress = false;
    void PrintText(const std::string& text) override { lines += text + "\n"; }
    void PrintInteger(std::int64_t value) override { lines += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { lines += "msg:" + text + "\n"; }
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override { runSeenInProgress = runSeenInProgress || RunInProgress(); }
};

class RunStateTest : public run_harness::RunTest {
protected:
    TempDatabase db{"create table p_object (obj_name varchar(100) not null primary key, "
                    "data blob sub_type text, flag varchar(20))"};
    fb::Connection& conn = db.connection();
    TempDatabase other{"create table u (a integer)"};

    void store(const std::string& name, const std::string& data) {
        fb::Query insert(&conn, "insert into p_object (obj_name, data, flag) values (:n, :d, '1')");
        insert.params().byName("n").setValue(fb::Value::text(name));
        insert.params().byName("d").setValue(fb::Value::text(data));
        insert.execute();
    }
};

TEST_F(RunStateTest, ARunGivesTheStateItFoundBackHoweverItEnds) {
    store("show", "create procedure show(@v int) as\nprint @v");
    const struct {
        const char* what;
        const char* text;
        const char* printed;
        bool fails;
    } cases[] = {
        {"calls and a dynamic text", "exec show 1\nexec('print 2')\nprint 3", "1\n2\n3\n", false},
        {"an error after a call", "exec show 1\ndeclare @i int = 0\nset @i = 1 / @i", "1\n", true},
        {"an error inside a callee", "exec show 'x'", "", true},
    };
    RecordingWindow outer;
    Tfun_rec* outerEntry = compiled("outer", "print 0", &other.connection());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputControl = &outer;
        CurrentFunRec = outerEntry;
        CurrentConnection = &other.connection();
        EventPassWindow window;
        Tfun_rec* entry = CreateFunRec("t", &conn, c.text, "", nullptr);
        std::string error;
        try {
            CurrentConnection = &conn;
            CompileProgram(entry->program.get());
            CurrentConnection = &other.connection();
            RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
        } catch (const UserError& e) {
            error = e.what();
        }
        EXPECT_EQ(!error.empty(), c.fails) << error;
        EXPECT_EQ(window.lines.substr(0, std::string(c.printed).size()), c.printed);
        EXPECT_TRUE(window.runSeenInProgress || c.printed[0] == '\0');
        EXPECT_EQ(OutputControl, &outer);
        EXPECT_EQ(CurrentFunRec, outerEntry);
        EXPECT_EQ(CurrentConnection, &other.connection());
        EXPECT_FALSE(RunInProgress());
        EXPECT_EQ(outer.lines, "");
        FreeFunRec(entry);
    }
    CurrentFunRec = nullptr;
}

// Notes the connection current when the run prints.
class ConnectionSeenWindow final : public DebugWindow {
public:
    std::vector<const fb::Connection*> seen;
    void PrintText(const std::string&) override { seen.push_back(CurrentConnection); }
    void PrintInteger(std::int64_t) override { seen.push_back(CurrentConnection); }
    void MessageText(const std::string&) override {}
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override {}
};

// A run started from an editor tab or a stored script works on the connection it is given
// while another one is current, and leaves that other one current however it ends.
TEST_F(RunStateTest, ARunOnAConnectionLeavesTheCurrentOneInPlace) {
    const struct {
        const char* what;
        const char* text;
        bool fails;
    } cases[] = {
        {"a run to its end", "print 1\nprint 2", false},
        {"a run that fails", "print 1\ndeclare @i int = 0\nset @i = 1 / @i", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentConnection = &conn;
        ConnectionSeenWindow window;
        Tfun_rec* entry = compiled("t", c.text, &other.connection());
        std::string error;
        try {
            RunOnConnection(entry->program.get(), &other.connection(), &window);
        } catch (const UserError& e) {
            error = e.what();
        }
        EXPECT_EQ(!error.empty(), c.fails) << error;
        ASSERT_FALSE(window.seen.empty());
        for (const fb::Connection* seen : window.seen) EXPECT_EQ(seen, &other.connection());
        EXPECT_EQ(CurrentConnection, &conn);
        OutputControl = nullptr;
        FreeFunRec(entry);
    }
}

// A window or entry that goes away while a run is on the stack is not put back afterwards.
TEST_F(RunStateTest, WhatGoesAwayDuringARunIsNotRestored) {
    auto window = std::make_unique<RecordingWindow>();
    Tfun_rec* entry = compiled("gone", "print 1");
    OutputControl = window.get();
    CurrentFunRec = entry;
    {
        RunStateScope state;
        EXPECT_TRUE(RunInProgress());
        window.reset();
        FreeFunRec(entry);
    }
    EXPECT_EQ(OutputControl, nullptr);
    EXPECT_EQ(CurrentFunRec, nullptr);
    EXPECT_FALSE(RunInProgress());
}

}  // namespace
