// The run stack: one mapping per thread, made on the first run and kept; a guard page below it.
#include "interpreter/run_stack.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "interpreter/calls.h"

constinit thread_local const char* StackFloor = nullptr;

namespace {

// Pages above this stay committed between runs, as a thread's own stack keeps its pages.
constexpr std::size_t kKeptBytes = std::size_t{8} << 20;
// Free heap above this is handed back when the outermost run ends; below it, it stays for the
// next run, as the allocator would keep it.
constexpr std::size_t kKeptFreeHeapBytes = std::size_t{16} << 20;
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// What a limit leaves of the bytes it counts; no limit, kNoLimit.
std::size_t leftUnder(int resource, std::size_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoLimit;
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    return allowed > used ? allowed - used : 0;
}

// The whole reservation without a limit; under a limit of the address space or of the data
// (the run stack counts in both) the limited one, and only while it takes at most half of what
// is left, so the run's own memory keeps about the room it had on the thread's own stack.
std::size_t largestReservation() {
    std::size_t mappedPages = 0;
    std::size_t dataPages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %*u %*u %*u %*u %zu", &mappedPages, &dataPages) != 2)
            mappedPages = dataPages = 0;
        std::fclose(statm);
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t left = std::min(leftUnder(RLIMIT_AS, mappedPages * page),
                                      leftUnder(RLIMIT_DATA, dataPages * page));
    if (left == kNoLimit) return kRunStackBytes;
    return left / 2 >= kLimitedRunStackBytes ? kLimitedRunStackBytes : 0;
}

// The floor of a stack: the reserve kept free below the last check is a quarter of the stack,
// at most the usual reserve and at least what the engine's calls take. A stack smaller than
// that stops every run at its first level.
const char* floorOf(const char* bottom, std::size_t bytes) {
    return bottom + std::max(kEngineCallBytes, std::min(kStackReserveBytes, bytes / 4));
}

// Without a run stack the run stays on the thread's own.
const char* ownStackFloor() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* lowest = nullptr;
    std::size_t bytes = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &bytes) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || !lowest) return nullptr;
    return floorOf(static_cast<const char*>(lowest), bytes);
}

// A deep run's levels free what they held when they end, but the allocator keeps the freed
// pages for later allocations; the outermost run's end hands them back.
void giveBackFreedHeap() {
    if (mallinfo2().fordblks > kKeptFreeHeapBytes) malloc_trim(0);
}

class RunStack {
public:
    RunStack() = default;
    ~RunStack() {
        if (m_mapping) munmap(m_mapping, m_mappingBytes);
    }
    RunStack(const RunStack&) = delete;
    RunStack& operator=(const RunStack&) = delete;

    void run(const std::function<void()>& work);

private:
    static void start();
    bool reserve();
    void runInPlace(const std::function<void()>& work);
    void giveBackPages();

    char* m_mapping = nullptr;  // the guard page, then the stack
    std::size_t m_mappingBytes = 0;
    char* m_bottom = nullptr;
    std::size_t m_bytes = 0;
    ucontext_t m_caller{};
    ucontext_t m_context{};
    const std::function<void()>* m_work = nullptr;
    std::exception_ptr m_failure;
    bool m_refused = !kSwitchesToRunStack;  // runs stay on the thread's own stack
    const char* m_ownFloor = nullptr;
    bool m_ownFloorKnown = false;
};

thread_local RunStack OwnRunStack;

bool RunStack::reserve() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t largest = largestReservation() / page * page;
    // A system that refuses the whole reservation gets the largest of its halvings it grants.
    for (std::size_t bytes = largest; bytes >= kLimitedRunStackBytes;
         bytes = bytes / 2 / page * page) {
        void* mapping = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED) continue;
        m_mapping = static_cast<char*>(mapping);
        m_mappingBytes = bytes + page;
        // A stack grows down: a frame past the bottom faults instead of writing over memory.
        mprotect(m_mapping, page, PROT_NONE);
        m_bottom = m_mapping + page;
        m_bytes = bytes;
        return true;
    }
    m_refused = true;
    return false;
}

void RunStack::runInPlace(const std::function<void()>& work) {
    if (StackFloor) {  // a nested run: the outer one set the floor
        work();
        return;
    }
    if (!m_ownFloorKnown) {
        m_ownFloor = ownStackFloor();
        m_ownFloorKnown = true;
    }
    struct FloorScope {
        explicit FloorScope(const char* floor) { StackFloor = floor; }
        ~FloorScope() { StackFloor = nullptr; }
    } scope(m_ownFloor);
    work();
}

// Entered on the run stack. Nothing may unwind out of here: an exception is kept and raised
// again on the caller's stack.
void RunStack::start() {
    RunStack& stack = OwnRunStack;
    try {
        (*stack.m_work)();
    } catch (...) {
        stack.m_failure = std::current_exception();
    }
}  // uc_link returns to the caller

void RunStack::giveBackPages() {
    if (m_bytes > kKeptBytes) madvise(m_bottom, m_bytes - kKeptBytes, MADV_DONTNEED);
}

void RunStack::run(const std::function<void()>& work) {
    if (m_refused || (!m_mapping && !reserve())) {
        runInPlace(work);
        return;
    }
    getcontext(&m_context);
    m_context.uc_stack.ss_sp = m_bottom;
    m_context.uc_stack.ss_size = m_bytes;
    m_context.uc_link = &m_caller;
    makecontext(&m_context, &RunStack::start, 0);
    m_work = &work;
    m_failure = nullptr;
    const char* const outerFloor = std::exchange(StackFloor, floorOf(m_bottom, m_bytes));
    swapcontext(&m_caller, &m_context);
    StackFloor = outerFloor;
    m_work = nullptr;
    giveBackPages();
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

}  // namespace

void StackExhausted() { throw CallNestingError(kCallNestingTooDeep, false); }

void OnRunStack(const std::function<void()>& work) {
    if (StackFloor) {  // inside a run already, on the run stack or in place
        work();
        return;
    }
    struct EndOfRun {
        ~EndOfRun() { giveBackFreedHeap(); }
    } end;
    OwnRunStack.run(work);
}
