// The run stack: one mapping per thread, made on the first run and kept; a guard page below it.
#include "interpreter/run_stack.h"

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

// The address sanitizer cannot follow a switch of stacks: instrumented builds run in place.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSwitchStacks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSwitchStacks = false;
#else
constexpr bool kSwitchStacks = true;
#endif
#else
constexpr bool kSwitchStacks = true;
#endif

// Pages above this stay committed between runs, as a thread's own stack keeps its pages.
constexpr std::size_t kKeptBytes = std::size_t{8} << 20;
// A system that refuses the whole reservation gets the largest of its halvings it grants.
constexpr std::size_t kSmallestRunStack = std::size_t{64} << 20;

// Half of what a limit leaves of the bytes it counts; no limit, no cap.
std::size_t halfOfWhatIsLeft(int resource, std::size_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kRunStackBytes;
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    return allowed > used ? (allowed - used) / 2 : 0;
}

// Under a limit of the address space or of the data (the run stack counts in both) it takes at
// most half of what is left, so the run's own memory still has room.
std::size_t largestReservation() {
    std::size_t mappedPages = 0;
    std::size_t dataPages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %*u %*u %*u %*u %zu", &mappedPages, &dataPages) != 2)
            mappedPages = dataPages = 0;
        std::fclose(statm);
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return std::min({kRunStackBytes, halfOfWhatIsLeft(RLIMIT_AS, mappedPages * page),
                     halfOfWhatIsLeft(RLIMIT_DATA, dataPages * page)});
}

// Without a run stack the run stays on the thread's own: its floor leaves a quarter of that
// stack, at most the usual reserve, below the last check.
const char* ownStackFloor() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* lowest = nullptr;
    std::size_t bytes = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &bytes) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || !lowest) return nullptr;
    return static_cast<const char*>(lowest) + std::min(kStackReserveBytes, bytes / 4);
}

class RunStack {
public:
    RunStack() = default;
    ~RunStack() {
        if (m_mapping) munmap(m_mapping, m_mappingBytes);
    }
    RunStack(const RunStack&) = delete;
    RunStack& operator=(const RunStack&) = delete;

    bool contains(const void* address) const {
        const char* at = static_cast<const char*>(address);
        return m_bottom && at >= m_bottom && at < m_bottom + m_bytes;
    }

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
    bool m_refused = false;  // no reservation could be made: runs stay on the thread's stack
    const char* m_ownFloor = nullptr;
};

thread_local RunStack OwnRunStack;

bool RunStack::reserve() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t largest = largestReservation() / page * page;
    for (std::size_t bytes = largest; bytes >= kSmallestRunStack; bytes = bytes / 2 / page * page) {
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
    m_ownFloor = ownStackFloor();
    return false;
}

void RunStack::runInPlace(const std::function<void()>& work) {
    if (StackFloor) {  // a nested run: the outer one set the floor
        work();
        return;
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
    const char* const outerFloor = std::exchange(StackFloor, m_bottom + kStackReserveBytes);
    swapcontext(&m_caller, &m_context);
    StackFloor = outerFloor;
    m_work = nullptr;
    giveBackPages();
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

}  // namespace

void StackExhausted() { throw CallNestingError(kCallNestingTooDeep, false); }

void OnRunStack(const std::function<void()>& work) {
    if (!kSwitchStacks || OwnRunStack.contains(__builtin_frame_address(0))) {
        work();
        return;
    }
    OwnRunStack.run(work);
}
