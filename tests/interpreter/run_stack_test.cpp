// The run stack: work switches to it and back, its failures arrive on the caller's stack as
// they were raised, work started on it stays on it, and a recursion that would use it up stops
// with the nesting error before the end.
#include "interpreter/run_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "interpreter/calls.h"
#include "interpreter/error.h"

namespace {

std::uintptr_t here() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

std::uintptr_t distance(std::uintptr_t a, std::uintptr_t b) { return a > b ? a - b : b - a; }

// Recurses with a large frame, far deeper than any run stack, unless the check stops it. The
// frame is handed down and read after the call, so each level keeps its own.
[[gnu::noinline]] void recurseUntilStopped(volatile char* caller, int levels) {
    CheckStackRoom();
    volatile char frame[64 * 1024];
    frame[0] = static_cast<char>(caller[0] + 1);
    if (levels > 0) recurseUntilStopped(frame, levels - 1);
    caller[1] = frame[0];
}

TEST(RunStack, WorkRunsOnItsOwnStackAndNestedWorkStaysThere) {
    const std::uintptr_t caller = here();
    std::uintptr_t outer = 0;
    std::uintptr_t inner = 0;
    OnRunStack([&] {
        outer = here();
        OnRunStack([&] { inner = here(); });
    });
    EXPECT_GT(distance(outer, caller), kStackReserveBytes) << "not switched";
    EXPECT_LT(distance(inner, outer), std::uintptr_t{64 * 1024}) << "switched again";
}

TEST(RunStack, FailureArrivesOnTheCallersStackAsRaised) {
    try {
        OnRunStack([] { throw InterpreterError("失败", ErrorPlace{"p", 3, 4}); });
        FAIL() << "nothing raised";
    } catch (const InterpreterError& e) {
        EXPECT_STREQ(e.what(), "失败");
        EXPECT_EQ(e.place(), (ErrorPlace{"p", 3, 4}));
    }
    int ran = 0;
    OnRunStack([&] { ++ran; });  // usable again after a failure
    EXPECT_EQ(ran, 1);
}

TEST(RunStack, RecursionStopsWithTheNestingErrorBeforeTheEnd) {
    for (int round = 0; round < 2; ++round) {
        std::string error;
        try {
            OnRunStack([] {
                volatile char top[2] = {0, 0};
                recurseUntilStopped(top, 1 << 20);
            });
        } catch (const CallNestingError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, kCallNestingTooDeep) << "round " << round;
    }
}

}  // namespace
