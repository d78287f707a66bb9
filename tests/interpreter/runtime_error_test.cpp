// The error format of compiled programs.
#include <gtest/gtest.h>

#include "interpreter/fun_rec.h"
#include "interpreter/live_counters.h"
#include "interpreter/runtime_error.h"
#include "placed_node.h"

namespace {

// Every case reuses the same entry and node and sets both the bound and temporary_text flags
// itself, so no case depends on what the one before it left behind.
TEST(RuntimeError, NamesTheProgramAndThePlace) {
    PlacedNode placed;
    Tfun_rec& entry = placed.entry;
    Tnode_rec* node = placed.node;

    struct Case {
        const char* name;
        const Tfun_rec* entry;
        const Tnode_rec* node;
        bool bound;
        bool temporary;
        const char* expected;
    };
    // Each expected text is the program name, a space, the place, CRLF and then the message; a
    // bound node gives only its line, an unbound node gives line and column, and temporary text
    // adds CRLF and the program source at the end.
    const Case cases[] = {
        {"unbound node: its first token", &entry, node, false, false, "p_calc 第2行8栏\r\nboom"},
        {"bound node: its line", &entry, node, true, false, "p_calc 第2行\r\nboom"},
        {"no node", &entry, nullptr, false, false, "p_calc \r\nboom"},
        {"no entry", nullptr, node, true, false, "第2行\r\nboom"},
        {"temporary text carries its source", &entry, node, true, true,
         "p_calc 第2行\r\nboom\r\n代码:select 1\nselect x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->bound = c.bound;
        entry.temporary_text = c.temporary;
        try {
            RaiseRuntimeError(c.entry, c.node, "boom");
            // Reached only if RaiseRuntimeError returns instead of throwing.
            FAIL();
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.expected);
        }
    }

    CurrentFunRec = &entry;  // the running program stands in for a missing entry
    entry.temporary_text = 0;
    EXPECT_EQ(RuntimeErrorText(nullptr, nullptr, "x"), "p_calc \r\nx");
    // Cleared so that the later checks, and any later test, no longer see this entry as the
    // running program; with a null node both position helpers give empty text.
    CurrentFunRec = nullptr;
    EXPECT_EQ(TokenPosText(nullptr), "");
    EXPECT_EQ(NodePosText(nullptr), "");
}

TEST(Tfun_rec, IsCountedWhileItLives) {
    const std::int32_t before = LiveCounters.fun;
    {
        Tfun_rec entry;
        EXPECT_EQ(LiveCounters.fun, before + 1);
    }
    EXPECT_EQ(LiveCounters.fun, before);
}

}  // namespace
