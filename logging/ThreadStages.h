#pragma once

// Records on their way from the threads that log them to the logging thread. Each thread
// stores into a stage of its own, under a lock that only the logging thread's sweep contends
// for, and the logging thread takes every stage's records at once: handing a record over costs
// no shared lock and no call that enters the wineserver.

#include "logging/RecordStore.h"
#include "logging/SlimLock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ember {

struct ThreadStage {
    SlimLock lock;
    // Guarded by lock.
    RecordChain entries;
    // Set when the logger that swept it is gone; the thread then lets go of it.
    std::atomic<bool> orphaned{false};
};

// Blocks that swept records leave behind, handed to stages that need room. A block is made
// outside any lock.
class RecordBlockPool {
public:
    std::unique_ptr<RecordBlock> take();
    void giveBack(std::unique_ptr<RecordBlock> block);

private:
    static constexpr std::size_t kMaxSpareBlocks = 16;

    SlimLock lock_;
    std::unique_ptr<RecordBlock> spare_;
    std::size_t spareCount_ = 0;
};

// The stages of one logger.
class ThreadStages {
public:
    ThreadStages();
    ~ThreadStages();
    ThreadStages(const ThreadStages&) = delete;
    ThreadStages& operator=(const ThreadStages&) = delete;

    // Stores the entry in the calling thread's stage, with a block from `pool` when the stage
    // is full. Returns the bytes the stored entry holds, 0 when no stage could be made (the
    // entry is lost).
    std::size_t store(PendingEntry&& entry, RecordBlockPool& pool);

    // Appends every stage's chain of blocks to `taken`. Stages of threads that have ended are
    // forgotten once empty.
    void takeAll(std::vector<std::unique_ptr<RecordBlock>>& taken);

private:
    // Owned by the thread's slot as well as by this list, and taken from the slot only by the
    // thread itself.
    ThreadStage* currentThreadStage();

    // Tells this logger's stages from those of a logger that was at the same address before.
    const std::uint64_t id_;
    SlimLock listLock_;
    std::vector<std::shared_ptr<ThreadStage>> stages_;
};

}  // namespace ember
