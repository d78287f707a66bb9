// Compiling and running programs in tests: an output window that records what a run prints,
// and a fixture that leaves no registry entry or output window behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "interpreter/calls.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "interpreter/run_stack.h"
#include "interpreter/sql_layer.h"
#include "interpreter/sql_statements.h"
#include "platform/dataset/data_set.h"

namespace run_harness {

// Every line a run writes, in order: print output as it is, messages with "msg:" in front.
class RecordingWindow final : public DebugWindow {
public:
    std::string lines;
    int event_passes = 0;

    void PrintText(const std::string& text) override { lines += text + "\n"; }
    void PrintInteger(std::int64_t value) override { lines += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { lines += "msg:" + text + "\n"; }
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override {
        lines += caption + " rows=" + std::to_string(rows.recordCount()) + "\n";
    }
    void ProcessEvents() override { ++event_passes; }
};

// Every node of a statement tree: child lists, branches and loop parts, depth first.
inline void forEachNode(Tnode_rec* node, const std::function<void(Tnode_rec*)>& visit) {
    for (; node; node = node->next) {
        visit(node);
        forEachNode(node->first_child, visit);
        if (node->branch) {
            forEachNode(node->branch->condition, visit);
            forEachNode(node->branch->then_node, visit);
            forEachNode(node->branch->else_node, visit);
        }
        if (node->loop) {
            forEachNode(node->loop->condition, visit);
            forEachNode(node->loop->body, visit);
        }
    }
}

inline Tnode_rec* firstNodeOfKind(Tuser_fun* program, std::uint8_t kind) {
    Tnode_rec* found = nullptr;
    forEachNode(program->first_node, [&](Tnode_rec* node) {
        if (!found && node->kind == kind) found = node;
    });
    return found;
}

// Installs the Firebird SQL layer for the life of a fixture and puts the previous one back.
class FirebirdSqlInstalled {
public:
    FirebirdSqlInstalled() : m_previous(InterpreterSql) { InterpreterSql = &FirebirdSqlLayer(); }
    ~FirebirdSqlInstalled() { InterpreterSql = m_previous; }
    FirebirdSqlInstalled(const FirebirdSqlInstalled&) = delete;
    FirebirdSqlInstalled& operator=(const FirebirdSqlInstalled&) = delete;

private:
    SqlLayer* m_previous;
};

struct Outcome {
    std::string printed;
    std::string error;  // empty when the run succeeded
};

// On the thread's own stack (builds that do not switch to the run stack) a nesting that gives
// its result on the run stack may stop with the nesting error first.
inline bool stoppedEarlierOnOwnStack(const Outcome& outcome) {
    return !kSwitchesToRunStack && outcome.printed.empty() &&
           outcome.error.ends_with(kCallNestingTooDeep);
}

class RunTest : public ::testing::Test {
protected:
    void TearDown() override {
        OutputControl = nullptr;
        CurrentConnection = nullptr;
        EXPECT_EQ(FreeAllFunRecs(), "");
    }

    Tfun_rec* compiled(const std::string& name, const std::string& text,
                       fb::Connection* connection = nullptr) {
        Tfun_rec* entry = CreateFunRec(name, connection, text, "", nullptr);
        CompileProgram(entry->program.get());
        return entry;
    }

    // Compiles and runs the text once as program "t"; the entry is freed afterwards.
    Outcome run(const std::string& text, fb::Connection* connection = nullptr,
                Tdata_rec* result = nullptr) {
        Outcome outcome;
        RecordingWindow window;
        Tfun_rec* entry = CreateFunRec("t", connection, text, "", nullptr);
        try {
            CompileProgram(entry->program.get());
            RunWithArguments(entry->program.get(), &window, nullptr, false, result, nullptr);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        outcome.printed = window.lines;
        OutputControl = nullptr;
        FreeFunRec(entry);
        return outcome;
    }
};

}  // namespace run_harness
