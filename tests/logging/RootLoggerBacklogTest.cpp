// Watches the sizes of the allocations a writing thread makes, so that the test can see
// whether storing a record ever costs an allocation that grows with the records waiting.

#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/logging/HoldingSink.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <new>

namespace {

std::atomic<DWORD> watchedThread{0};
std::atomic<std::size_t> largestWatchedAllocation{0};

void noteAllocation(std::size_t size) {
    if (watchedThread.load(std::memory_order_relaxed) != GetCurrentThreadId()) {
        return;
    }
    std::size_t largest = largestWatchedAllocation.load(std::memory_order_relaxed);
    while (size > largest && !largestWatchedAllocation.compare_exchange_weak(largest, size)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    noteAllocation(size);
    // Not the C library's heap, whose functions the compiler would pair with these itself.
    if (void* memory = HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    if (memory != nullptr) {
        HeapFree(GetProcessHeap(), 0, memory);
    }
}
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

namespace {

using testing_support::CapturingLogger;
using testing_support::HoldingSink;
using testing_support::Event;

// The largest single allocation the calling thread makes while writing records `first` to `last`.
std::size_t largestAllocationWhileWriting(ember::RootLogger& logger, int first, int last) {
    largestWatchedAllocation.store(0);
    watchedThread.store(GetCurrentThreadId());
    for (int i = first; i < last; ++i) {
        // Short enough to need no allocation of its own.
        logger.log("w" + std::to_string(i), ember::RootLoggerLevel::Info, 7, "Backlog.cpp", "Backlog::w", "");
    }
    watchedThread.store(0);
    return largestWatchedAllocation.load();
}

TEST(RootLoggerBacklogTest, StoringARecordNeverAllocatesMoreAsTheBacklogGrows) {
    ember::RootLogger logger(std::make_shared<AsyncQueue>("BacklogRootLogger", false));
    auto sink = std::make_shared<HoldingSink>();
    logger.registerLogger(sink);
    logger.log("holds the sink", ember::RootLoggerLevel::Info, 7, "Backlog.cpp", "Backlog::w", "");
    ASSERT_TRUE(sink->entered.wait());

    const std::size_t whileShort = largestAllocationWhileWriting(logger, 0, 1000);
    const std::size_t whileLong = largestAllocationWhileWriting(logger, 1000, 50000);
    sink->release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(60)));
    EXPECT_EQ(sink->lines().size(), 50001u);
    EXPECT_LE(whileLong, whileShort);
}

}  // namespace
