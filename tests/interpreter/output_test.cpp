// The end of an output window's life: the interpreter forgets it everywhere, so nothing it
// keeps points at a destroyed window or takes a new window at the same address for it.
#include "interpreter/output.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/registry.h"
#include "interpreter/sql_statements.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::RecordingWindow;

// Storage that windows are made in one after another, so that a new window takes the
// address of the one destroyed before it.
class WindowSlot {
public:
    WindowSlot() = default;
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;
    ~WindowSlot() { destroy(); }

    RecordingWindow* make() {
        destroy();
        m_window = new (m_storage) RecordingWindow;
        return m_window;
    }
    void destroy() {
        if (m_window) m_window->~RecordingWindow();
        m_window = nullptr;
    }

private:
    alignas(RecordingWindow) unsigned char m_storage[sizeof(RecordingWindow)];
    RecordingWindow* m_window = nullptr;
};

class WindowLifetimeTest : public run_harness::RunTest {};

TEST_F(WindowLifetimeTest, DestroyedWindowIsForgottenByEveryLinkToIt) {
    Tfun_rec* debugged = compiled("t", "declare @a int = 1\nset @a = 2");
    Tfun_rec* caller = compiled("c", "set @@rowcount = 1");
    Tfun_rec* bystander = compiled("b", "set @@rowcount = 1");
    Tuser_fun* program = debugged->program.get();
    RecordingWindow other;
    auto window = std::make_unique<RecordingWindow>();
    // The window's program is entered twice: the outer activation is saved with its window.
    PushActivation(program);
    PrepareRun(program, caller, window.get());
    PushActivation(program);
    PrepareRun(program, debugged, &other);
    caller->window = window.get();
    ASSERT_EQ(debugged->snapshots.size(), 1u);
    ASSERT_EQ(debugged->snapshots.back()->window, window.get());
    PrepareRun(bystander->program.get(), nullptr, window.get());
    ASSERT_EQ(OutputControl, window.get());

    window.reset();

    EXPECT_EQ(OutputControl, nullptr);
    EXPECT_EQ(caller->window, nullptr);
    EXPECT_EQ(bystander->window, nullptr);
    EXPECT_EQ(debugged->snapshots.back()->window, nullptr);
    // Links to other windows stay.
    EXPECT_EQ(debugged->window, &other);
    // The saved activation comes back without a window.
    PopActivation(program);
    EXPECT_EQ(debugged->window, nullptr);
    EXPECT_EQ(debugged->caller, caller);
    PopActivation(program);
    EXPECT_EQ(debugged->depth, 0);
}

TEST_F(WindowLifetimeTest, ProgramRunAfterItsWindowWasDestroyedWritesNowhere) {
    Tfun_rec* entry = compiled("t", "print 'lost'");
    WindowSlot slot;
    RecordingWindow* window = slot.make();
    RunWithArguments(entry->program.get(), window, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(window->lines, "lost\n");
    slot.destroy();
    ASSERT_EQ(OutputControl, nullptr);
    EXPECT_NO_THROW(
        RunWithArguments(entry->program.get(), nullptr, nullptr, false, nullptr, nullptr));
}

// Result pages need a database; each test rolls its work back.
class WindowResultPagesTest : public run_harness::RunTest {
protected:
    static void SetUpTestSuite() {
        database = new testing_support::TempDatabase(
            "create table items (id integer);insert into items values (1);"
            "insert into items values (2)");
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void SetUp() override {
        database->connection().startTransaction();
    }
    void TearDown() override {
        if (database->connection().inTransaction()) database->connection().rollback();
        RunTest::TearDown();
    }

    static void runIn(Tfun_rec* entry, RecordingWindow* window) {
        RunWithArguments(entry->program.get(), window, nullptr, false, nullptr, nullptr);
    }

    static inline testing_support::TempDatabase* database = nullptr;

private:
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

TEST_F(WindowResultPagesTest, NewWindowAtTheAddressOfADestroyedOneStartsAtTheFirstPage) {
    Tfun_rec* entry = compiled("t", "select id from items\nselect id from items where id = 2",
                               &database->connection());
    WindowSlot slot;
    RecordingWindow* first = slot.make();
    runIn(entry, first);
    runIn(entry, first);  // the pages of one window go on counting from run to run
    EXPECT_EQ(first->lines, "数据1 rows=2\n数据2 rows=1\n数据3 rows=2\n数据4 rows=1\n");

    RecordingWindow* second = slot.make();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    runIn(entry, second);
    EXPECT_EQ(second->lines, "数据1 rows=2\n数据2 rows=1\n");
}

}  // namespace
