// The line debugger: where a debugged run pauses, commands that arrive during a walk,
// breakpoints, the preparation and end of a run, activations of a program entered again, and
// tracing into called programs.
#include "interpreter/debugger.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_trace_host.h"
#include "interpreter/assign.h"
#include "interpreter/calls.h"
#include "interpreter/debug_session.h"
#include "interpreter/live_counters.h"
#include "interpreter/statement_objects.h"
#include "interpreter/variables.h"
#include "run_harness.h"

namespace {

using fake_trace::FakeTraceHost;
using fake_trace::FakeWindow;

// Joins line numbers with commas, e.g. {2,3,4} gives "2,3,4". An empty vector gives "", which is
// how the cases write "no pause".
std::string joined(const std::vector<std::int32_t>& lines) {
    std::string text;
    for (std::int32_t line : lines) text += (text.empty() ? "" : ",") + std::to_string(line);
    return text;
}

// Joins strings with "|", the separator the event and value lists are compared against.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : "|") + item;
    return text;
}

// Looks among local variables first, then parameters; returns nullptr when the name is in neither
// list.
Tvar_rec* variable(Tuser_fun* program, const std::string& name) {
    Tvar_rec* v = FindVariable(program, name, program->variables, false, nullptr);
    return v ? v : FindVariable(program, name, program->parameters, false, nullptr);
}

// The display text of a variable or parameter; empty for null.
std::string valueOf(Tuser_fun* program, const std::string& name) {
    // A name found in neither list gives "(no name)" rather than an empty string, so a misspelled
    // name fails the comparison instead of passing as null.
    const Tvar_rec* v = variable(program, name);
    return v ? ValueToText(v) : "(no " + name + ")";
}

// Runs action and returns its exception text, or "" when it throws nothing. This lets a table of
// cases compare the errors of PushActivation and PopActivation.
std::string errorOf(void (*action)(Tuser_fun*), Tuser_fun* program) {
    try {
        action(program);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class DebuggerTest : public run_harness::RunTest {
protected:
    // CalleeDebugClosed is a global that a traced callee can leave set, so it is reset after every
    // test. The mng counter, which the activation tests tie to the number of saved snapshots, must
    // be back at 0.
    void TearDown() override {
        RunTest::TearDown();
        CalleeDebugClosed = false;
        EXPECT_EQ(LiveCounters.mng, 0);
    }

    // A top-level tab of a new program with the text, debugging begun.
    FakeWindow& beginTab(const std::string& text, const std::vector<std::int32_t>& breakpoints = {},
                         const std::string& name = "t") {
        // The entry is registered under name; the tests later find it again with
        // FindFunRec(nullptr, name) to read its depth and window.
        Tfun_rec* entry = CreateFunRec(name, nullptr, text, "", nullptr);
        FakeWindow& tab = host.openTab(entry);
        tab.session.Begin();
        // Breakpoints are set after Begin. A 0 from a case without a breakpoint goes to
        // SetBreakpoint, which leaves the list unchanged, as BreakpointListKeepsEachLineOnce
        // shows.
        for (std::int32_t line : breakpoints) SetBreakpoint(entry->program.get(), line);
        return tab;
    }

    // Resumes in the mode until debugging ends; the lines paused at on the way.
    static std::string resumeToEnd(FakeWindow& tab, std::uint8_t mode) {
        std::vector<std::int32_t> lines;
        // The guard caps the loop at 100 resumes, so a session that never stops debugging fails
        // the comparison instead of hanging the test.
        for (int guard = 0; tab.session.debugging() && guard < 100; ++guard) {
            tab.session.Resume(mode);
            // A line is recorded only while debugging continues, so the resume that ends the run
            // adds nothing; a run that never pauses gives "".
            if (tab.session.debugging()) lines.push_back(tab.session.executionLine());
        }
        return joined(lines);
    }

    static void runPlain(Tfun_rec* entry) {
        // Runs the program outside the debugger, with no caller window and no output window.
        RunWithArguments(entry->program.get(), nullptr, nullptr, false, nullptr, nullptr);
    }

    // Records host events such as "open p2" and "line t 4", opens tabs, and scripts the keys of
    // the next callee window.
    FakeTraceHost host;
};

// ---- where a debugged run pauses ----

struct PauseCase {
    const char* name;
    const char* program;
    std::int32_t breakpoint;  // 0 for none
    std::uint8_t mode;
    const char* paused_at;  // after the start, which shows the first statement's line
    // Name of a variable or parameter read after the run; final_value is its display text.
    const char* variable;
    const char* final_value;
};
// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

const char* const kLoop =
    "declare @i int = 0\nwhile @i < 3\nbegin\n  set @i = @i + 1\nend\nset @i = @i * 10";
const char* const kLoopWithNestedIf =
    "declare @i int = 0, @n int = 0\nwhile @i < 4\nbegin\n  set @i = @i + 1\n  if @i > 2\n"
    "  begin\n    set @n = @n + 1\n  end\nend\nset @n = @n * 100";
const char* const kGotoLoop =
    "declare @i int = 0\nagain:\nset @i = @i + 1\nif @i < 3 goto again\nset @i = @i * 10";
const char* const kGotoForward =
    "declare @i int = 1\ngoto skip\nset @i = 0\nskip:\nset @i = @i + 1\nset @i = @i * 10";

const PauseCase kPauseCases[] = {
    {"two_statements_on_one_line_are_one_step",
     "declare @a int = 0\nset @a = 1 set @a = @a + 1\nset @a = @a * 10", 0, DebugMode::Step, "2,3",
     "@a", "20"},
    {"statement_over_two_lines_pauses_once_at_its_first_line",
     "declare @a int = 0\nset @a = 1 +\n  2\nset @a = @a * 10", 0, DebugMode::Step, "2,4", "@a",
     "30"},
    {"step_enters_block_and_tests_the_condition_again", kLoop, 0, DebugMode::Step,
     "2,3,4,2,3,4,2,3,4,2,6", "@i", "30"},
    {"trace_without_calls_steps_like_step",
     "declare @a int = 0\nset @a = 1 set @a = @a + 1\nset @a = @a * 10", 0, DebugMode::Trace, "2,3",
     "@a", "20"},
    {"continue_without_breakpoints_runs_to_the_end", kLoop, 0, DebugMode::Continue, "", "@i", "30"},
    {"breakpoint_on_first_line_does_not_pause_a_new_run",
     "declare @a int = 0\nset @a = 1\nset @a = @a * 10", 1, DebugMode::Continue, "", "@a", "10"},
    {"continue_pauses_at_each_pass_of_a_loop_body_then_finishes_after_the_loop", kLoop, 4,
     DebugMode::Continue, "4,4,4", "@i", "30"},
    {"continue_from_inside_a_nested_if_climbs_out_to_the_loop", kLoopWithNestedIf, 7,
     DebugMode::Continue, "7,7", "@n", "200"},
    {"continue_pauses_after_the_loop_once", kLoop, 6, DebugMode::Continue, "6", "@i", "30"},
    {"breakpoint_on_a_line_without_statement_is_never_reached", kLoop, 5, DebugMode::Continue, "",
     "@i", "30"},
    // jumps: each pass of a goto loop is stepped once; breakpoints on both sides of a goto
    {"step_follows_a_backward_goto", kGotoLoop, 0, DebugMode::Step, "2,3,4,2,3,4,2,3,4,5", "@i",
     "30"},
    {"trace_follows_a_backward_goto", kGotoLoop, 0, DebugMode::Trace, "2,3,4,2,3,4,2,3,4,5", "@i",
     "30"},
    {"continue_pauses_before_the_goto_each_pass", kGotoLoop, 3, DebugMode::Continue, "3,3,3", "@i",
     "30"},
    {"continue_pauses_after_the_goto_loop_once", kGotoLoop, 5, DebugMode::Continue, "5", "@i",
     "30"},
    {"step_skips_what_a_forward_goto_jumps_over", kGotoForward, 0, DebugMode::Step, "2,4,5,6", "@i",
     "20"},
    {"breakpoint_jumped_over_is_never_reached", kGotoForward, 3, DebugMode::Continue, "", "@i",
     "20"},
    {"breakpoint_after_the_label_is_reached", kGotoForward, 5, DebugMode::Continue, "5", "@i",
     "20"},
};

class Pausing : public DebuggerTest, public ::testing::WithParamInterface<PauseCase> {};

// After a run ends, the line is -1, current_node is cleared, and the entry's depth 0 shows its
// activation was left.
TEST_P(Pausing, PausesOnceAtEachNewLine) {
    const PauseCase& c = GetParam();
    FakeWindow& tab = beginTab(c.program, {c.breakpoint});
    ASSERT_TRUE(tab.session.debugging());
    EXPECT_EQ(tab.session.executionLine(), 1);
    EXPECT_EQ(resumeToEnd(tab, c.mode), c.paused_at);
    EXPECT_EQ(tab.session.errorText(), "");
    EXPECT_EQ(valueOf(tab.session.program(), c.variable), c.final_value);
    EXPECT_EQ(tab.session.executionLine(), -1);
    EXPECT_EQ(tab.session.program()->current_node, nullptr);
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Debugger, Pausing, ::testing::ValuesIn(kPauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebuggerTest, ContinueMovesOnFromOnePauseToTheNextBreakpoint) {
    FakeWindow& tab = beginTab(kLoopWithNestedIf, {4, 10});
    Tuser_fun* program = tab.session.program();
    std::vector<std::string> seen;
    while (tab.session.debugging()) {
        tab.session.Continue();
        if (tab.session.debugging())
            seen.push_back(std::to_string(tab.session.executionLine()) + ":" +
                           valueOf(program, "@i") + "/" + valueOf(program, "@n"));
    }
    EXPECT_EQ(joined(seen), "4:0/0|4:1/0|4:2/0|4:3/1|10:4/2");
    EXPECT_EQ(valueOf(program, "@n"), "200");
}

TEST_F(DebuggerTest, StartShowsTheFirstStatementInItsWindow) {
    FakeWindow& tab = beginTab("\n\ndeclare @a int = 0\nset @a = 1");
    EXPECT_EQ(tab.session.executionLine(), 3);
    EXPECT_EQ(joined(tab.shown_lines), "3");
    // Begin makes this tab the global OutputControl.
    EXPECT_EQ(OutputControl, &tab);
    tab.session.Step();
    EXPECT_EQ(joined(tab.shown_lines), "3,4");
    EXPECT_EQ(tab.session.program()->paused, 0);  // showing the line lets the next step run
    // End while paused must clear the line and the current node, and leave the activation so that
    // depth returns to 0.
    tab.session.End();
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(tab.session.executionLine(), -1);
    EXPECT_EQ(tab.session.program()->current_node, nullptr);
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
}

// With no statement there is no line to show (-1), yet the session counts as debugging until the
// first resume finds nothing to run.
TEST_F(DebuggerTest, EmptyProgramEndsAtTheFirstResume) {
    FakeWindow& tab = beginTab("");
    EXPECT_TRUE(tab.session.debugging());
    EXPECT_EQ(tab.session.executionLine(), -1);
    tab.session.Continue();
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
}

// The compile error surfaces from Begin itself. The tab never starts debugging, and no activation
// is pushed, so depth stays 0.
TEST_F(DebuggerTest, CompileErrorLeavesTheTabNotDebugging) {
    Tfun_rec* entry = CreateFunRec("t", nullptr, "set @nope = 1", "", nullptr);
    FakeWindow& tab = host.openTab(entry);
    std::string error;
    try {
        tab.session.Begin();
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "t 第1行5栏\r\n变量未定义:@nope 第1行5栏");
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(entry->depth, 0);
}

TEST_F(DebuggerTest, UnknownModeFailsAtTheNextNewLine) {
    FakeWindow& tab = beginTab("declare @a int = 0\nset @a = 1\nset @a = 2");
    tab.session.Resume(3);
    EXPECT_EQ(tab.session.errorText(), "t 第2行\r\n无效的调试方式!");
    // The session's error text and the program's error_text hold the same message.
    EXPECT_EQ(tab.session.program()->error_text, "t 第2行\r\n无效的调试方式!");
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "0");
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
}

TEST_F(DebuggerTest, RunErrorEndsDebuggingWithItsText) {
    FakeWindow& tab = beginTab("declare @a int = 0\nset @a = 1\nset @a = 5 / 0\nset @a = 3");
    tab.session.Step();
    tab.session.Step();
    EXPECT_EQ(tab.session.executionLine(), 3);
    tab.session.Step();
    EXPECT_EQ(tab.session.errorText(), "t 第3行\r\ndiv()函数:除数不能为零!");
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(tab.session.executionLine(), -1);
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "1");
    // Debugging can begin again on the same tab.
    tab.session.Begin();
    EXPECT_TRUE(tab.session.debugging());
    EXPECT_EQ(tab.session.errorText(), "");
    EXPECT_EQ(tab.session.executionLine(), 1);
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "0");
}

// CheckPause answers false whenever the program is not debugging, whatever its mode; only with
// debugging and the pause flag both set does it answer true.
TEST_F(DebuggerTest, CheckPauseAnswersRunWhileNotDebugging) {
    Tfun_rec* entry = compiled("t", "declare @a int = 0\nset @a = 1");
    Tuser_fun* program = entry->program.get();
    SetDebugMode(program, 7);  // never asked for: not debugging
    EXPECT_FALSE(CheckPause(program, program->first_node->next));
    SetDebugging(program, true);
    SetPauseFlag(program, true);
    // A pause decided deeper in the walk stops every enclosing walk.
    EXPECT_TRUE(CheckPause(program, program->first_node->next));
}

// ---- commands that arrive while a walk runs ----

// Print lets the event loop run, so the tab's own commands can arrive in the middle of a walk.
const char* const kPrintingLoop =
    "declare @i int = 0\nwhile @i < 3\nbegin\n  set @i = @i + 1\n  print @i\nend\n"
    "set @i = @i * 10";

// Stepped once, the walk starts at line 2.
const char* const kPrintThenTwoLines = "declare @i int = 0\nprint 5 set @i = 1\nset @i = 2";

// A command the tab issues from inside a print's event pass, while the walk is still running.
enum class Command { End, Step, Trace, Continue };

struct MidWalkCase {
    const char* name;
    const char* program;
    std::uint8_t mode;  // of the resume that walks
    int pass;           // the print during which the command arrives
    Command command;
    // Everything the tab received from print before the resume returned.
    const char* printed;
    const char* final_i;
    std::int32_t execution_line;  // after the resume; -1 once debugging ended
};
void PrintTo(const MidWalkCase& c, std::ostream* os) { *os << c.name; }

const MidWalkCase kMidWalkCases[] = {
    {"end_stops_the_walk_before_its_next_statement", kPrintingLoop, DebugMode::Continue, 2,
     Command::End, "1\n2\n", "2", -1},
    {"end_at_the_last_statement_lets_the_walk_finish", "declare @i int = 4\nprint @i",
     DebugMode::Continue, 1, Command::End, "4\n", "4", -1},
    {"end_during_a_step_stops_within_the_line", kPrintThenTwoLines, DebugMode::Step, 1,
     Command::End, "5\n", "0", -1},
    {"step_is_ignored", kPrintingLoop, DebugMode::Continue, 1, Command::Step, "1\n2\n3\n", "30",
     -1},
    {"trace_is_ignored", kPrintingLoop, DebugMode::Continue, 1, Command::Trace, "1\n2\n3\n", "30",
     -1},
    {"continue_is_ignored_and_step_pauses_at_the_next_line", kPrintThenTwoLines, DebugMode::Step, 1,
     Command::Continue, "5\n", "1", 3},
};

class CommandsDuringAWalk : public DebuggerTest, public ::testing::WithParamInterface<MidWalkCase> {
protected:
    // Maps a Command to the session call a user would make in that tab.
    static void issue(DebugSession& session, Command command) {
        switch (command) {
            case Command::End:
                session.End();
                break;
            case Command::Step:
                session.Step();
                break;
            case Command::Trace:
                session.Trace();
                break;
            case Command::Continue:
                session.Continue();
                break;
        }
    }
};

TEST_P(CommandsDuringAWalk, NeverStartOrEndAnActivationUnderIt) {
    const MidWalkCase& c = GetParam();
    FakeWindow& tab = beginTab(c.program);
    Tfun_rec* entry = FindFunRec(nullptr, "t");
    Tuser_fun* program = tab.session.program();
    if (c.mode == DebugMode::Step) {
        tab.session.Step();
        ASSERT_EQ(tab.session.executionLine(), 2);
    }
    bool debuggingWhenIssued = false;
    // Called with the pass number of each print's event pass; the command is issued only on the
    // case's pass.
    tab.on_events = [&](int pass) {
        if (pass != c.pass) return;
        issue(tab.session, c.command);
        // Read right after the command: even End leaves the session debugging until the walk
        // returns, and the depth of 1 shows no activation was pushed or popped underneath it.
        debuggingWhenIssued = tab.session.debugging();
        EXPECT_EQ(entry->depth, 1);  // nothing ended under the walk
    };

    // The walk runs here, and the prints inside it call on_events.
    tab.session.Resume(c.mode);

    EXPECT_TRUE(debuggingWhenIssued);
    EXPECT_EQ(tab.printed, c.printed);
    EXPECT_EQ(valueOf(program, "@i"), c.final_i);
    EXPECT_EQ(tab.session.errorText(), "");
    EXPECT_EQ(tab.session.executionLine(), c.execution_line);
    EXPECT_EQ(tab.session.debugging(), c.execution_line != -1);
    EXPECT_EQ(entry->depth, c.execution_line != -1 ? 1 : 0);
    // Any stop request made during the walk must be cleared once the resume returns.
    EXPECT_EQ(entry->stop_requested, 0);
    EXPECT_EQ(LiveCounters.mng, 0);
    if (tab.session.debugging()) return;
    EXPECT_EQ(program->current_node, nullptr);
    // A stop asked for during the last run does not stop the next one.
    tab.on_events = nullptr;
    tab.session.Begin();
    // Continue on a fresh run with no breakpoints must reach the end with no pause; a stop request
    // left over from the last run would end it early instead.
    EXPECT_EQ(resumeToEnd(tab, DebugMode::Continue), "");
    EXPECT_EQ(entry->depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Debugger, CommandsDuringAWalk, ::testing::ValuesIn(kMidWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines: 3 declare @mine, 4 set it, 5 recursive call, 6 print, 7 @total = @total * 10 + @mine. The
// innermost activation prints first.
const char* const kPrintingRecursion =
    "create procedure r(@n int, @total int output) as\nbegin\n  declare @mine int\n"
    "  set @mine = @n\n  if @n > 0 r(@n - 1, @total)\n  print @mine\n"
    "  set @total = @total * 10 + @mine\nend";

TEST_F(DebuggerTest, EndInsideAnInnerActivationLetsItFinishBeforeTheDebuggedOneStops) {
    FakeWindow& tab = beginTab(kPrintingRecursion, {}, "r");
    Tfun_rec* entry = FindFunRec(nullptr, "r");
    Tuser_fun* program = tab.session.program();
    // Parameters are assigned after Begin, so the debugged activation starts with n = 2 and total
    // = 0.
    AssignText(variable(program, "@n"), "2");
    AssignText(variable(program, "@total"), "0");
    std::vector<std::int32_t> depths;
    // Records the entry's depth at each print. The first print, at depth 3, is where End is
    // issued.
    tab.on_events = [&](int pass) {
        depths.push_back(entry->depth);
        if (pass == 1) tab.session.End();
    };

    tab.session.Continue();

    // The innermost activation (n = 0) printed first; it and n = 1 ran on to their ends and
    // gave their caller its own variables back; the debugged activation stopped before its
    // print.
    EXPECT_EQ(tab.printed, "0\n1\n");
    // n = 0 prints at depth 3, n = 1 prints at depth 2, and the debugged activation at depth 1
    // never reaches its print.
    EXPECT_EQ(joined(depths), "3,2");
    EXPECT_EQ(
        valueOf(program, "@n") + "/" + valueOf(program, "@mine") + "/" + valueOf(program, "@total"),
        "2/2/1");
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(tab.session.errorText(), "");
    EXPECT_EQ(entry->depth, 0);
    EXPECT_TRUE(entry->snapshots.empty());
    EXPECT_EQ(LiveCounters.mng, 0);
}

TEST_F(DebuggerTest, CommandsWhileAnotherRunIsInsideThePausedProgramAreIgnored) {
    FakeWindow& tab = beginTab(kPrintingRecursion, {}, "r");
    Tfun_rec* entry = FindFunRec(nullptr, "r");
    Tuser_fun* program = tab.session.program();
    AssignText(variable(program, "@n"), "5");
    AssignText(variable(program, "@total"), "0");
    tab.session.Step();
    tab.session.Step();
    ASSERT_EQ(tab.session.executionLine(), 3);
    // Another tab's run calls r while r is paused here; r's print reaches that tab's window.
    Tfun_rec* other = compiled("u", "declare @t int\nset @t = 0\nr(1, @t)\nprint @t");
    FakeWindow& otherTab = host.openTab(other);
    std::vector<std::int32_t> depths;
    otherTab.on_events = [&](int pass) {
        depths.push_back(entry->depth);
        if (pass > 2) return;  // the last print is u's own, after r has returned
        // Step and End from the paused tab on the first two passes must be ignored, because
        // another run is inside r at the time.
        tab.session.Step();
        tab.session.End();
    };
    RunWithArguments(other->program.get(), &otherTab, nullptr, false, nullptr, nullptr);

    EXPECT_EQ(otherTab.printed, "0\n1\n1\n");
    // The depths show r(0) and r(1) were entered and left around the paused activation, which
    // returns to depth 1 with n = 5 and total = 0.
    EXPECT_EQ(joined(depths), "3,2,1");
    EXPECT_TRUE(tab.session.debugging());
    EXPECT_EQ(entry->depth, 1);
    EXPECT_EQ(entry->stop_requested, 0);
    EXPECT_EQ(tab.session.executionLine(), 3);
    EXPECT_EQ(valueOf(program, "@n") + "/" + valueOf(program, "@total"), "5/0");
    // Only now, with no other run inside r, does End take effect.
    tab.session.End();
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(entry->depth, 0);
}

// ---- breakpoints ----

TEST_F(DebuggerTest, BreakpointListKeepsEachLineOnce) {
    struct Step {
        std::int32_t signed_line;
        const char* list;  // the list afterwards
    };
    const Step steps[] = {
        {4, "4"}, {4, "4"}, {12, "4|12"}, {-7, "4|12"}, {0, "4|12"}, {-4, "12"}, {-4, "12"},
    };
    Tfun_rec* entry = compiled("t", "set @@rowcount = 1");
    Tuser_fun* program = entry->program.get();
    EXPECT_FALSE(IsBreakpointLine(program, 4));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.signed_line);
        SetBreakpoint(program, s.signed_line);
        EXPECT_EQ(joined(program->breakpoints), s.list);
    }
    EXPECT_TRUE(IsBreakpointLine(program, 12));
    EXPECT_FALSE(IsBreakpointLine(program, 4));
    CompileProgram(program);
    EXPECT_FALSE(IsBreakpointLine(program, 12));  // a compile starts a new list
}

// ---- preparing a run ----

TEST_F(DebuggerTest, PrepareRunResetsValuesToTheirDefaults) {
    // Declared defaults: @a 5, @b none (null), @c 1.5. The run changes them to 9, x and 7.
    Tfun_rec* entry = compiled("t",
                               "declare @a int = 5, @b varchar(10), @c numeric(8,2) = 1.5\n"
                               "set @a = 9 set @b = 'x' set @c = 7\nset @@rowcount = 3");
    Tuser_fun* program = entry->program.get();
    runPlain(entry);
    EXPECT_EQ(valueOf(program, "@a") + "|" + valueOf(program, "@b") + "|" + valueOf(program, "@c"),
              "9|x|7");
    // The flags are forced to 1 so the checks below show PrepareRun clears every one of them.
    program->return_flag = program->break_flag = program->continue_flag = 1;
    program->paused = program->debugging = 1;
    PrepareRun(program, nullptr, nullptr);
    EXPECT_EQ(valueOf(program, "@a") + "|" + valueOf(program, "@b") + "|" + valueOf(program, "@c"),
              "5||1.5");
    // The reset keeps each variable's declared type.
    EXPECT_EQ(variable(program, "@b")->type_code, TypeCode::Varchar);
    EXPECT_EQ(valueOf(program, "@@rowcount"), "0");
    EXPECT_EQ(program->return_flag + program->break_flag + program->continue_flag, 0);
    EXPECT_EQ(program->paused + program->debugging, 0);
    // A prepared run starts at first_node, with the last pause set there too.
    EXPECT_EQ(program->current_node, program->first_node);
    EXPECT_EQ(program->last_paused_node, program->first_node);
}

// CalleeDebugClosed is set beforehand to show that PrepareRun clears it. A null caller and window
// clear the entry's fields.
TEST_F(DebuggerTest, PrepareRunSetsCallerWindowAndOutputOnlyWhenGiven) {
    Tfun_rec* caller = compiled("c", "set @@rowcount = 1");
    Tfun_rec* entry = compiled("t", "set @@rowcount = 1");
    FakeWindow& tab = host.openTab(entry);
    CalleeDebugClosed = true;
    PrepareRun(entry->program.get(), caller, &tab);
    EXPECT_FALSE(CalleeDebugClosed);
    EXPECT_EQ(entry->caller, caller);
    EXPECT_EQ(entry->window, &tab);
    EXPECT_EQ(OutputControl, &tab);
    PrepareRun(entry->program.get(), nullptr, nullptr);
    EXPECT_EQ(entry->caller, nullptr);
    EXPECT_EQ(entry->window, nullptr);
    EXPECT_EQ(OutputControl, &tab);  // never cleared
}

TEST_F(DebuggerTest, CursorResetDependsOnItsState) {
    struct Case {
        std::int32_t state;
        const char* error;
    };
    const Case cases[] = {
        {-1, "t 第2行\r\n游标未定义:cur"},
        {0, ""},
        {1, ""},
        {2, ""},
    };
    Tfun_rec* entry = compiled("t", "declare @x int\ndeclare cur cursor for select id from items");
    Tuser_fun* program = entry->program.get();
    Tvar_rec* cursor = FindVariable(program, "cur", program->variables, false, nullptr);
    ASSERT_NE(cursor, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        cursor->cursor_state = c.state;
        std::string error;
        try {
            PrepareRun(program, nullptr, nullptr);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(cursor->cursor_state, *c.error ? -1 : 0);
    }
}

// ---- the end of a run and its out parameters ----

struct OutCase {
    const char* name;
    const char* caller;
    const char* values;  // @a|@b of the caller afterwards
};
void PrintTo(const OutCase& c, std::ostream* os) { *os << c.name; }

// setter sets @y = @x + 4, then @x = 99. Case 1: @b gets 3 + 4 = 7. Case 2: the literal takes
// nothing back, so @b stays 0. Case 3: @x is @b, which is 0, so @a, the out target, gets 4, and
// the 99 written into @x never reaches @b.
const OutCase kOutCases[] = {
    {"out_parameters_write_their_last_values_back",
     "declare @a int, @b int\nset @a = 3 set @b = 0\nsetter(@a, @b)", "3|7"},
    {"literal_argument_for_out_parameter_takes_nothing_back",
     "declare @a int, @b int\nset @a = 3 set @b = 0\nsetter(@a, 1)", "3|0"},
    {"in_parameter_changed_by_the_callee_writes_nothing_back",
     "declare @a int, @b int\nset @a = 3 set @b = 0\nsetter(@b, @a)", "4|0"},
};

class OutParameters : public DebuggerTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(OutParameters, ReachTheCallerOnlyThroughOutTargets) {
    Tfun_rec* callee = compiled("setter",
                                "create procedure setter(@x int, @y int output) as\n"
                                "begin\n  set @y = @x + 4\n  set @x = 99\nend");
    Tfun_rec* caller = compiled("t", GetParam().caller);
    runPlain(caller);
    Tuser_fun* program = caller->program.get();
    EXPECT_EQ(valueOf(program, "@a") + "|" + valueOf(program, "@b"), GetParam().values);
    // Each call leaves the callee's activation, so its depth is back at 0.
    EXPECT_EQ(callee->depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Debugger, OutParameters, ::testing::ValuesIn(kOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Drives a run by hand in this order: PushActivation, PrepareRun, RunFrom, then FinishRun.
// FinishRun writes @y's last value, 12, into the out target and pops the activation.
TEST_F(DebuggerTest, FinishRunWritesOutTargetsAndLeavesTheActivation) {
    Tfun_rec* entry = compiled("p", "create procedure p(@y int output) as\nset @y = 12");
    Tuser_fun* program = entry->program.get();
    Tdata_rec target;
    target.token_kind = 23;
    target.type_code = TypeCode::Integer;
    PushActivation(program);
    PrepareRun(program, nullptr, nullptr);
    // The program's first parameter is @y; its out target is set after PrepareRun.
    program->parameters->out_target = &target;
    RunFrom(program, nullptr, nullptr);
    FinishRun(program);
    EXPECT_EQ(ValueToText(&target), "12");
    EXPECT_EQ(entry->depth, 0);
}

// ---- activations of a program entered again ----

const char* const kRecursive =
    "create procedure r(@n int, @total int output) as\nbegin\n  declare @mine int\n"
    "  set @mine = @n\n  if @n > 0 r(@n - 1, @total)\n  set @total = @total * 10 + @mine\n"
    "  return\nend";

TEST_F(DebuggerTest, RecursiveCallsKeepEachActivationsVariablesAndReturn) {
    // Each inner return ends only its own activation: the callers go on with their own values.
    Tfun_rec* r = compiled("r", kRecursive);
    Tfun_rec* caller = compiled("t", "declare @t int\nset @t = 0\nr(3, @t)\nset @t = @t + 1");
    // The variable count before the run must be restored afterwards, which shows each inner
    // activation's variables were freed.
    const int variablesBefore = LiveCounters.var;
    runPlain(caller);
    EXPECT_EQ(valueOf(caller->program.get(), "@t"), "124");
    EXPECT_EQ(r->depth, 0);
    EXPECT_TRUE(r->snapshots.empty());
    EXPECT_EQ(LiveCounters.var, variablesBefore);
}

TEST_F(DebuggerTest, DebuggedProgramCallingItselfGetsItsStateBack) {
    FakeWindow& tab = beginTab(kRecursive, {}, "r");
    Tuser_fun* program = tab.session.program();
    AssignText(variable(program, "@n"), "2");
    AssignText(variable(program, "@total"), "0");
    std::vector<std::string> seen;
    while (tab.session.debugging()) {
        tab.session.Step();
        if (tab.session.debugging())
            seen.push_back(std::to_string(tab.session.executionLine()) + ":" +
                           valueOf(program, "@n") + "/" + valueOf(program, "@mine") + "/" +
                           valueOf(program, "@total"));
    }
    EXPECT_EQ(joined(seen), "2:2//0|3:2//0|4:2//0|5:2/2/0|6:2/2/1|7:2/2/12");
    EXPECT_EQ(FindFunRec(nullptr, "r")->depth, 0);
    EXPECT_EQ(tab.session.errorText(), "");
}

class Activations : public DebuggerTest {
protected:
    // A program with a cursor whose query was prepared, entered once.
    Tuser_fun* enteredWithPreparedCursor() {
        entry = compiled("t", "declare @x int = 1\ndeclare cur cursor for select id from items");
        Tuser_fun* program = entry->program.get();
        cursor = FindVariable(program, "cur", program->variables, false, nullptr);
        // Gives the cursor node a select object with SQL text, so the copy made for an inner
        // activation can be compared against it.
        CreateSqlObject(program, cursor->cursor_node, nullptr);
        cursor->cursor_node->select_object->sql_dataset->setSql("select id from items");
        // Pushes the first activation (depth 1) and prepares it, as a run would.
        PushActivation(program);
        PrepareRun(program, nullptr, nullptr);
        return program;
    }

    Tfun_rec* entry = nullptr;
    Tvar_rec* cursor = nullptr;
};

TEST_F(Activations, InnerActivationGetsItsOwnCursorOfTheSameQuery) {
    Tuser_fun* program = enteredWithPreparedCursor();
    Tnode_rec* outerNode = cursor->cursor_node;
    cursor->cursor_state = 1;
    AssignText(variable(program, "@x"), "41");
    // The node and select counts are taken before the inner push, so the checks after the pop show
    // the inner copies were freed.
    const int nodesBefore = LiveCounters.mdl;
    const int selectsBefore = LiveCounters.sql;

    // Entering again saves a snapshot of the outer activation. The cursor gets a new node carrying
    // the same SQL, and nodes_with_datasets lists only that new node.
    PushActivation(program);
    EXPECT_EQ(entry->depth, 2);
    ASSERT_EQ(entry->snapshots.size(), 1u);
    EXPECT_EQ(LiveCounters.mng, 1);
    Tnode_rec* innerNode = cursor->cursor_node;
    ASSERT_NE(innerNode, outerNode);
    EXPECT_EQ(innerNode->select_object->sql_dataset->sql(), "select id from items");
    EXPECT_EQ(program->nodes_with_datasets, std::vector<Tnode_rec*>{innerNode});
    // PrepareRun resets the inner cursor's state from 1 to 0 without touching the outer one saved
    // in the snapshot.
    PrepareRun(program, nullptr, nullptr);
    EXPECT_EQ(cursor->cursor_state, 0);
    AssignText(variable(program, "@x"), "7");

    // Popping restores the outer node, cursor state 1, @x 41 and the dataset list, and drops the
    // snapshot.
    PopActivation(program);
    EXPECT_EQ(entry->depth, 1);
    EXPECT_TRUE(entry->snapshots.empty());
    EXPECT_EQ(cursor->cursor_node, outerNode);
    EXPECT_EQ(cursor->cursor_state, 1);
    EXPECT_EQ(valueOf(program, "@x"), "41");
    EXPECT_EQ(program->nodes_with_datasets, std::vector<Tnode_rec*>{outerNode});
    EXPECT_EQ(LiveCounters.mdl, nodesBefore);
    EXPECT_EQ(LiveCounters.sql, selectsBefore);
    // The second pop leaves the first activation, so depth returns to 0.
    PopActivation(program);
    EXPECT_EQ(entry->depth, 0);
}

// The snapshot holds the window, caller, debugging flag and current and last paused nodes. The
// flags set in the inner activation are replaced by the outer ones, which the first PrepareRun
// left at 0.
TEST_F(Activations, SnapshotRestoresDebugStateAndFlags) {
    Tuser_fun* program = enteredWithPreparedCursor();
    Tfun_rec* caller = compiled("c", "set @@rowcount = 1");
    FakeWindow& tab = host.openTab(entry);
    entry->window = &tab;
    entry->caller = caller;
    program->debugging = 1;
    program->current_node = program->last_paused_node = program->first_node->next;
    PushActivation(program);
    PrepareRun(program, nullptr, nullptr);
    program->return_flag = program->break_flag = program->continue_flag = 1;
    PopActivation(program);
    EXPECT_EQ(entry->window, &tab);
    EXPECT_EQ(entry->caller, caller);
    EXPECT_EQ(program->debugging, 1);
    EXPECT_EQ(program->current_node, program->first_node->next);
    EXPECT_EQ(program->last_paused_node, program->first_node->next);
    EXPECT_EQ(program->return_flag + program->break_flag + program->continue_flag, 0);
    EXPECT_EQ(host.events.back(), "show t");  // the restored window is shown again
}

// Each case spoils the state after the second push, and PopActivation must throw. A missing or
// mismatched snapshot and a wrong variable count give different texts; the dataset-list case gives
// the variable-count text. In every case depth stays at 1.
TEST_F(Activations, InconsistentSnapshotsFail) {
    struct Case {
        const char* name;
        void (*spoil)(Tfun_rec&, Tuser_fun&);
        const char* error;
        std::size_t snapshots_left;  // one of another depth is not this activation's to drop
    };
    const Case cases[] = {
        {"snapshot_missing", [](Tfun_rec& e, Tuser_fun&) { e.snapshots.clear(); }, "严重系统错误!",
         0},
        {"snapshot_of_another_depth",
         [](Tfun_rec& e, Tuser_fun&) { e.snapshots.back()->depth = 5; }, "严重系统错误!", 1},
        {"fewer_saved_variables",
         [](Tfun_rec& e, Tuser_fun& p) {
             // Unlinks the first saved variable and frees it, so the snapshot holds one variable
             // fewer than the program.
             Tvar_rec* first = e.snapshots.back()->saved_variables;
             e.snapshots.back()->saved_variables = first->next;
             FreeVar(&p, first);
         },
         "严重系统错误,恢复参数不一致!", 0},
        {"live_cursor_lost_its_dataset_node",
         [](Tfun_rec&, Tuser_fun& p) { p.nodes_with_datasets.clear(); },
         "严重系统错误,恢复参数不一致!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tuser_fun* program = enteredWithPreparedCursor();
        PushActivation(program);
        c.spoil(*entry, *program);
        EXPECT_EQ(errorOf(PopActivation, program), c.error);
        EXPECT_EQ(entry->depth, 1);
        EXPECT_EQ(entry->snapshots.size(), c.snapshots_left);
        EXPECT_EQ(LiveCounters.mng, static_cast<int>(c.snapshots_left));
        // Frees whatever snapshot is left, so the next case and the mng check in TearDown start
        // from none.
        ClearSnapshots(entry);
    }
}

// PushActivation checks the cursors' dataset nodes before saving anything. Its failure leaves
// depth at 1 and no snapshot behind.
TEST_F(Activations, EnteringFailsWhenACursorLostItsDatasetNode) {
    Tuser_fun* program = enteredWithPreparedCursor();
    program->nodes_with_datasets.clear();
    EXPECT_EQ(errorOf(PushActivation, program), "严重系统错误,恢复参数不一致!");
    EXPECT_EQ(entry->depth, 1);
    EXPECT_TRUE(entry->snapshots.empty());
}

TEST_F(Activations, ClearSnapshotsFreesEverySavedActivation) {
    Tuser_fun* program = enteredWithPreparedCursor();
    const int variablesBefore = LiveCounters.var;
    const int selectsBefore = LiveCounters.sql;
    // Two more pushes save two snapshots and their copies of the variables.
    PushActivation(program);
    PushActivation(program);
    EXPECT_EQ(LiveCounters.mng, 2);
    EXPECT_GT(LiveCounters.var, variablesBefore);
    ClearSnapshots(entry);
    // ClearSnapshots sets depth to 0, not to the one live activation, and frees every saved
    // variable.
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(LiveCounters.mng, 0);
    EXPECT_EQ(LiveCounters.var, variablesBefore);
    // The saved cursors' datasets went with their snapshots; the live one stays.
    EXPECT_EQ(LiveCounters.sql, selectsBefore);
    EXPECT_EQ(program->nodes_with_datasets, std::vector<Tnode_rec*>{cursor->cursor_node});
}

// ---- tracing into a called program ----

const char* const kCallee =
    "create procedure p2(@x int, @y int output) as\nbegin\n  set @y = @x * 2\n"
    "  set @y = @y + 1\nend";
const char* const kCaller =
    "declare @a int, @b int\nset @a = 5 set @b = 0\np2(@a, @b)\nset @a = @a + 100";

struct TraceCase {
    const char* name;
    // As the cases use them: F9 begins the callee's debugging, F8 steps, F5 continues, F6 ends,
    // and "close" closes the window.
    const char* keys;         // pressed in the callee's window
    std::int32_t breakpoint;  // of the callee; 0 for none
    // In order: the caller is hidden, the callee window opens and runs modally with its lines
    // shown, it closes, and the caller is shown again with either its next line or its end.
    const char* events;       // from the traced call on
    bool callee_left_paused;  // which ends the caller's debugging too
};
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

const TraceCase kTraceCases[] = {
    {"stepping_to_the_end_closes_the_window_and_the_caller_goes_on", "F9 F8 F8 F8 F8", 0,
     "hide t|open p2|modal p2|line p2 1|line p2 2|line p2 3|line p2 4|close p2|show t|line t 4",
     false},
    {"continue_stops_at_the_callees_breakpoint", "F9 F5 F5", 4,
     "hide t|open p2|modal p2|line p2 1|line p2 4|close p2|show t|line t 4", false},
    {"keys_before_the_start_do_nothing", "F8 F5 F6 F9 F5", 0,
     "hide t|open p2|modal p2|line p2 1|close p2|show t|line t 4", false},
    {"ending_while_paused_ends_the_caller_too", "F9 F8 F6", 0,
     "hide t|open p2|modal p2|line p2 1|line p2 2|close p2|show t|end t", true},
    {"closing_before_the_start_ends_the_caller_too", "close", 0,
     "hide t|open p2|modal p2|close p2|show t|end t", true},
    {"closing_is_refused_while_debugging", "F9 close F5", 0,
     "hide t|open p2|modal p2|line p2 1|refused p2|close p2|show t|line t 4", false},
};

class TraceInto : public DebuggerTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceInto, CalleeWindowRunsModallyUntilItCloses) {
    const TraceCase& c = GetParam();
    Tfun_rec* callee = compiled("p2", kCallee);
    SetBreakpoint(callee->program.get(), c.breakpoint);
    FakeWindow& tab = beginTab(kCaller);
    tab.session.Trace();
    tab.session.Trace();
    ASSERT_EQ(tab.session.executionLine(), 3);
    // Clears the events so only those from the traced call on are compared.
    host.events.clear();
    host.scriptNextCallee(c.keys);

    tab.session.Trace();

    EXPECT_TRUE(host.scriptsUsed());
    EXPECT_EQ(joined(host.events), c.events);
    // The global flag is set only when the callee's window closed while the callee was still
    // paused or not yet started.
    EXPECT_EQ(CalleeDebugClosed, c.callee_left_paused);
    EXPECT_EQ(tab.session.debugging(), !c.callee_left_paused);
    EXPECT_EQ(tab.session.executionLine(), c.callee_left_paused ? -1 : 4);
    EXPECT_EQ(callee->depth, 0);
    EXPECT_EQ(callee->window, nullptr);
    EXPECT_EQ(FindFunRec(nullptr, "t")->window, &tab);
    EXPECT_FALSE(tab.hidden);
    // A callee that ran to its end writes its out value back as an untraced call does; one
    // left paused writes nothing.
    EXPECT_EQ(valueOf(tab.session.program(), "@b"), c.callee_left_paused ? "0" : "11");
    // A finished callee leaves the caller paused in its own activation (depth 1); an ended one
    // also ended the caller.
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, c.callee_left_paused ? 0 : 1);
    if (c.callee_left_paused) {
        tab.session.Begin();  // the caller can be debugged again from the top
        EXPECT_FALSE(CalleeDebugClosed);
        EXPECT_EQ(tab.session.executionLine(), 1);
        return;
    }
    tab.session.Step();
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "105");
}

INSTANTIATE_TEST_SUITE_P(Debugger, TraceInto, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A callee that does not compile fails the traced call with its error, each time it is traced
// into; the caller's window stays in view, and no window opens for the callee.
TEST_F(DebuggerTest, TracingIntoACalleeThatDoesNotCompileLeavesTheCallerInView) {
    CreateFunRec("bad", nullptr, "create procedure bad(@x int) as\nbegin\n  if 1 = 1\nend", "",
                 nullptr);
    FakeWindow& tab = beginTab("declare @a int = 5\nbad(@a)\nset @a = 0");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The failed first attempt ended debugging, so the second attempt begins again first.
        if (attempt > 1) tab.session.Begin();
        tab.session.Trace();
        ASSERT_EQ(tab.session.executionLine(), 2);
        host.events.clear();

        tab.session.Trace();

        EXPECT_EQ(tab.session.errorText(),
                  "t 第2行\r\nbad.bad 第4行1栏\r\n语法分析错误,关键字未解析:第4行1栏");
        EXPECT_FALSE(tab.hidden);
        // No event at all: the caller was never hidden and no callee window opened.
        EXPECT_EQ(joined(host.events), "");
        EXPECT_FALSE(tab.session.debugging());
        EXPECT_EQ(FindFunRec(nullptr, "bad")->depth, 0);
    }
}

// A traced call that fails fails its caller exactly as the untraced call does: the same error,
// named by the program, and nothing after the call runs.
struct TracedFailureCase {
    const char* name;
    const char* caller;  // the call on line 2
    const char* keys;    // in the callee's window; empty when none opens
};
void PrintTo(const TracedFailureCase& c, std::ostream* os) { *os << c.name; }

const TracedFailureCase kTracedFailureCases[] = {
    {"procedure_continued_into_its_error", "declare @a int = 5\np_fail(@a)\nset @a = @a + 100",
     "F9 F5"},
    {"procedure_stepped_into_its_error", "declare @a int = 5\np_fail(@a)\nset @a = @a + 100",
     "F9 F8 F8 F8 F8 F8"},
    {"procedure_of_a_qualified_exec", "declare @a int = 5\nexec dbo.p_fail @a\nset @a = @a + 100",
     "F9 F5"},
    {"function_in_an_expression", "declare @a int = 5\nset @a = f_fail(@a)\nset @a = @a + 100",
     "F9 F5"},
    {"function_of_a_qualified_name",
     "declare @a int = 5\nset @a = dbo.f_fail(@a)\nset @a = @a + 100", "F9 F5"},
    {"qualified_callee_that_does_not_compile",
     "declare @a int = 5\nset @a = dbo.f_bad(@a)\nset @a = @a + 100", ""},
};

class TracedFailure : public DebuggerTest,
                      public ::testing::WithParamInterface<TracedFailureCase> {};

TEST_P(TracedFailure, FailsTheCallerAsTheUntracedCallDoes) {
    const TracedFailureCase& c = GetParam();
    compiled("p_fail", "create procedure p_fail(@x int) as\nbegin\n  print @x\n  set @x = @x / 0\nend");
    compiled("f_fail", "create function f_fail(@x int) returns int as\nbegin\n  return @x / 0\nend");
    CreateFunRec("f_bad", nullptr,
                 "create function f_bad(@x int) returns int as\nbegin\n  return @x +\nend", "",
                 nullptr);
    // The untraced run of the same caller gives the expected error, which the traced run must
    // match exactly.
    const std::string untraced = run(c.caller).error;
    ASSERT_NE(untraced, "");
    FakeWindow& tab = beginTab(c.caller);
    tab.session.Trace();
    ASSERT_EQ(tab.session.executionLine(), 2);
    // f_bad never gets a window, so that case scripts no keys.
    if (*c.keys) host.scriptNextCallee(c.keys);
    host.events.clear();

    tab.session.Trace();

    EXPECT_TRUE(host.scriptsUsed());
    EXPECT_EQ(tab.session.errorText(), untraced);
    // Even a call written with dbo. reports the callee by its plain name.
    EXPECT_EQ(untraced.find("dbo."), std::string::npos) << untraced;
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_FALSE(CalleeDebugClosed);
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "5");
    EXPECT_FALSE(tab.hidden);
    const std::string events = joined(host.events);
    // After the failure the caller shows no further line and no end event.
    EXPECT_EQ(events.find("line t"), std::string::npos) << events;
    EXPECT_EQ(events.find("end t"), std::string::npos) << events;
    for (const char* callee : {"p_fail", "f_fail", "f_bad"})
        EXPECT_EQ(FindFunRec(nullptr, callee)->depth, 0) << callee;
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
    // Debugging begins again from the top.
    tab.session.Begin();
    EXPECT_EQ(tab.session.executionLine(), 1);
}

INSTANTIATE_TEST_SUITE_P(Debugger, TracedFailure, ::testing::ValuesIn(kTracedFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebuggerTest, EndInTheCalleesWindowDuringItsWalkEndsItAndTheCaller) {
    compiled("p2",
             "create procedure p2(@x int) as\nbegin\n  print @x\n  set @x = @x + 1\n"
             "  print @x\nend");
    FakeWindow& tab = beginTab("declare @a int = 5\np2(@a)\nset @a = 0");
    tab.session.Trace();
    ASSERT_EQ(tab.session.executionLine(), 2);
    // The callee's print reaches the caller's tab, whose event pass ends the callee.
    tab.on_events = [&](int) { host.windowOf("p2")->session.End(); };
    host.scriptNextCallee("F9 F5");
    host.events.clear();

    tab.session.Trace();

    EXPECT_TRUE(host.scriptsUsed());
    EXPECT_EQ(tab.printed, "5\n");
    EXPECT_EQ(joined(host.events), "hide t|open p2|modal p2|line p2 1|close p2|show t|end t");
    EXPECT_TRUE(CalleeDebugClosed);
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(FindFunRec(nullptr, "p2")->depth, 0);
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
    EXPECT_EQ(valueOf(tab.session.program(), "@a"), "5");
}

TEST_F(DebuggerTest, StepRunsACallWithoutOpeningItsWindow) {
    compiled("p2", kCallee);
    FakeWindow& tab = beginTab(kCaller);
    host.events.clear();
    EXPECT_EQ(resumeToEnd(tab, DebugMode::Step), "2,3,4");
    EXPECT_EQ(joined(host.events), "line t 2|line t 3|line t 4");
    EXPECT_EQ(valueOf(tab.session.program(), "@b"), "11");
}

TEST_F(DebuggerTest, TracedCallOfItselfGivesTheCallerItsStateBack) {
    FakeWindow& tab = beginTab(kRecursive, {}, "r");
    Tfun_rec* entry = FindFunRec(nullptr, "r");
    Tuser_fun* program = tab.session.program();
    AssignText(variable(program, "@n"), "2");
    AssignText(variable(program, "@total"), "0");
    for (int step = 0; step < 4; ++step) tab.session.Step();
    ASSERT_EQ(tab.session.executionLine(), 5);
    // The callee's window runs its activation (n = 1) to the end; its own call of r (n = 0)
    // runs untraced.
    host.scriptNextCallee("F9 F5");
    host.events.clear();

    tab.session.Trace();

    // The same entry r gets a second window for n = 1. The extra "show r" comes from popping the
    // inner activation, which shows the restored window again. The last "show r" and "line r 6"
    // belong to the caller's tab.
    EXPECT_EQ(joined(host.events), "hide r|open r|modal r|line r 1|show r|close r|show r|line r 6");
    EXPECT_EQ(entry->depth, 1);
    EXPECT_TRUE(entry->snapshots.empty());
    EXPECT_EQ(entry->window, &tab);
    // The inner activation's out value (0 * 10 + 1) reached the outer one's variable.
    EXPECT_EQ(
        valueOf(program, "@n") + "/" + valueOf(program, "@mine") + "/" + valueOf(program, "@total"),
        "2/2/1");
    EXPECT_EQ(resumeToEnd(tab, DebugMode::Step), "7");
    EXPECT_EQ(valueOf(program, "@total"), "12");
    EXPECT_EQ(entry->depth, 0);
}

// ---- traced calls nested to the call limit ----

struct DeepTraceCase {
    const char* name;
    std::string keys;  // of every callee's window
    int windows;       // opened in all
};
void PrintTo(const DeepTraceCase& c, std::ostream* os) { *os << c.name; }

// Builds "F9" followed by count copies of key, e.g. stepKeys("F7", 2) gives "F9 F7 F7".
std::string stepKeys(const char* key, int count) {
    std::string keys = "F9";
    for (int i = 0; i < count; ++i) keys += std::string(" ") + key;
    return keys;
}

class DeepTrace : public DebuggerTest, public ::testing::WithParamInterface<DeepTraceCase> {};

// A recursion without end whose call sits inside ten ifs, traced from the caller's tab: the
// windows of traced calls nest inside each other's walks, and untraced calls run inside the
// window that made them. The innermost window stops at the call limit with the nesting error,
// which stops every window and the caller's tab with it.
TEST_P(DeepTrace, EndlessRecursionStopsInTheInnermostWindow) {
    const DeepTraceCase& c = GetParam();
    std::string body = "return f(@n + 1)";
    for (int i = 0; i < 10; ++i) body = "if @n > 0 begin\n" + body + "\nend";
    Tfun_rec* callee =
        compiled("f", "create function f(@n int) returns int as\nbegin\n" + body + "\nreturn 0\nend");
    FakeWindow& tab = beginTab("declare @r int = 0\nset @r = f(1)\nset @r = @r + 1");
    tab.session.Trace();
    ASSERT_EQ(tab.session.executionLine(), 2);
    // One key script per window that may open; kMaxCallNesting for the case traced at every level.
    for (int i = 0; i < c.windows; ++i) host.scriptNextCallee(c.keys);
    host.events.clear();

    tab.session.Trace();

    int opened = 0;
    // Counts the callee windows opened; each "open f" event adds 1.
    for (const std::string& event : host.events) opened += event == "open f";
    const std::string& innermostError = host.lastOpened().session.errorText();
    // Only when kSwitchesToRunStack holds does every level fit, so the window count and the
    // innermost error are exact.
    if (kSwitchesToRunStack) {
        EXPECT_TRUE(host.scriptsUsed());
        EXPECT_EQ(opened, c.windows);
        EXPECT_EQ(innermostError, std::string("f 第13行\r\n") + kCallNestingTooDeep);
    } else {  // the thread's own stack holds fewer levels, the innermost window's blocks too
        EXPECT_TRUE(opened > 0 && opened <= c.windows) << opened;
        EXPECT_TRUE(innermostError.ends_with(kCallNestingTooDeep)) << innermostError;
    }
    EXPECT_EQ(callee->depth, 0);
    // Every window of f is closed and its depth is back to 0 once the error has stopped them.
    EXPECT_EQ(host.windowOf("f"), nullptr);
    // The innermost window's error stops every caller, as the untraced recursion stops them.
    EXPECT_EQ(tab.session.errorText(), std::string("f 第13行\r\n") + kCallNestingTooDeep);
    EXPECT_FALSE(tab.session.debugging());
    EXPECT_EQ(FindFunRec(nullptr, "t")->depth, 0);
}

// The first case traces with F7 at every level, opening a window per nesting level. The second
// continues with F5 in the first window, so deeper calls run untraced inside it and only one
// window opens.
INSTANTIATE_TEST_SUITE_P(
    Debugger, DeepTrace,
    ::testing::Values(DeepTraceCase{"traced_at_every_level", stepKeys("F7", 30), kMaxCallNesting},
                      DeepTraceCase{"untraced_inside_the_first_window", "F9 F5", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
