// The run stack: work switches to it and back, its failures arrive on the caller's stack as
// they were raised, work started on it stays on it, and a recursion that would use it up stops
// with the nesting error before the end.
#include "interpreter/run_stack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
    if (kSwitchesToRunStack)
        EXPECT_GT(distance(outer, caller), kStackReserveBytes) << "not switched";
    else
        EXPECT_LT(distance(outer, caller), std::uintptr_t{64 * 1024}) << "switched";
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

// The resident size of the process, from /proc/self/statm.
std::size_t residentBytes() {
    std::size_t pages = 0;
    std::size_t resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Commits every page of a 64 KB frame at each of the levels.
[[gnu::noinline]] void touchFrames(volatile char* caller, int levels) {
    volatile char frame[64 * 1024];
    for (std::size_t at = 0; at < sizeof frame; at += 1024) frame[at] = caller[0];
    if (levels > 0) touchFrames(frame, levels - 1);
    caller[1] = frame[0];
}

// A deep run's stack pages go back when it ends: the next runs do not keep them resident.
TEST(RunStack, ADeepRunGivesItsPagesBack) {
    if (!kSwitchesToRunStack) GTEST_SKIP() << "runs stay on the thread's own stack";
    OnRunStack([] {});
    const std::size_t before = residentBytes();
    std::size_t during = 0;
    OnRunStack([&] {
        volatile char top[2] = {0, 0};
        touchFrames(top, 4000);  // about 256 MB of frames
        during = residentBytes();
    });
    const std::size_t after = residentBytes();
    EXPECT_GT(during, before + (std::size_t{200} << 20));
    EXPECT_LT(after, before + (std::size_t{16} << 20));
}

// The bytes a limit of the resource counts so far, from /proc/self/statm: all mappings for the
// address space, the data and stack pages for the data.
std::size_t usedBytes(int resource) {
    std::size_t mapped = 0;
    std::size_t data = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%zu %*u %*u %*u %*u %zu", &mapped, &data) != 2) mapped = data = 0;
        std::fclose(statm);
    }
    return (resource == RLIMIT_AS ? mapped : data) *
           static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Under a limit of the resource at what it uses plus `room`, a thread that has not run yet
// runs work needing `heap` bytes of memory, then a recursion the check must stop; says what
// became of each. Meant for a child process: the limit stays.
std::string runUnderLimit(int resource, std::size_t room, std::size_t heap) {
    const rlimit limit{usedBytes(resource) + room, RLIM_INFINITY};
    if (setrlimit(resource, &limit) != 0) return "no limit";
    std::string outcome;
    std::thread runner([&] {
        try {
            OnRunStack([&] {
                char* block = static_cast<char*>(std::malloc(heap));
                if (!block) throw std::bad_alloc();
                std::memset(block, 1, heap);
                std::free(block);
            });
            outcome += "ran;";
        } catch (const std::exception& e) {
            outcome += std::string("failed: ") + e.what() + ";";
        }
        try {
            OnRunStack([] {
                volatile char top[2] = {0, 0};
                recurseUntilStopped(top, 1 << 20);
            });
        } catch (const CallNestingError& e) {
            outcome += std::string(" stopped: ") + e.what();
        } catch (const std::exception& e) {
            outcome += std::string(" failed: ") + e.what();
        }
    });
    runner.join();
    return outcome;
}

// A limit on the address space or the data (ulimit -v, -d) leaves the run's memory nearly all
// the room it had without a run stack, and where no run stack fits at all the run stays on the
// thread's own stack, still guarded.
TEST(RunStackDeathTest, LimitedMemoryStillRunsAndStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int resource;
        std::size_t room;
        std::size_t heap;
    } cases[] = {
        {RLIMIT_AS, std::size_t{200} << 20, std::size_t{80} << 20},  // a smaller run stack
        {RLIMIT_AS, std::size_t{200} << 20, std::size_t{100} << 20},  // that leaves the rest
        {RLIMIT_AS, std::size_t{15} << 20, std::size_t{2} << 20},    // none: the thread's own stack
        {RLIMIT_DATA, std::size_t{200} << 20, std::size_t{80} << 20},
        {RLIMIT_DATA, std::size_t{200} << 20, std::size_t{100} << 20},
        {RLIMIT_DATA, std::size_t{15} << 20, std::size_t{2} << 20},
    };
    for (const auto& limit : cases) {
        EXPECT_EXIT(
            {
                std::fprintf(stderr, "[%s]",
                             runUnderLimit(limit.resource, limit.room, limit.heap).c_str());
                std::_Exit(0);
            },
            testing::ExitedWithCode(0),
            std::string("\\[ran; stopped: ") + kCallNestingTooDeep + "\\]")
            << "resource " << limit.resource << ", room " << (limit.room >> 20) << " MB";
    }
}

}  // namespace
