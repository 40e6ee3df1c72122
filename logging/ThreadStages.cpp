#include "logging/ThreadStages.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace ember {

namespace {

std::atomic<std::uint64_t> nextStagesId{1};

// The calling thread's stages, one per logger it has logged to, in a fiber-local slot whose
// callback lets go of them when the thread ends (a thread_local crashed under Wine).
struct ThreadStageSlot {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<ThreadStage>>> stages;
};

void WINAPI freeStageSlot(void* value) { std::unique_ptr<ThreadStageSlot> owned(static_cast<ThreadStageSlot*>(value)); }

DWORD stageSlot() {
    static const DWORD slot = FlsAlloc(freeStageSlot);
    return slot;
}

ThreadStageSlot* threadSlot() {
    const DWORD slot = stageSlot();
    if (slot == FLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    if (auto* existing = static_cast<ThreadStageSlot*>(FlsGetValue(slot))) {
        return existing;
    }
    auto made = std::make_unique<ThreadStageSlot>();
    if (!FlsSetValue(slot, made.get())) {
        return nullptr;
    }
    return made.release();
}

}  // namespace

std::unique_ptr<RecordBlock> RecordBlockPool::take() {
    {
        std::lock_guard<SlimLock> lock(lock_);
        if (spare_) {
            std::unique_ptr<RecordBlock> block = std::move(spare_);
            spare_ = std::move(block->next);
            --spareCount_;
            return block;
        }
    }
    return std::make_unique<RecordBlock>();
}

void RecordBlockPool::giveBack(std::unique_ptr<RecordBlock> block) {
    block->used = 0;
    {
        std::lock_guard<SlimLock> lock(lock_);
        if (spareCount_ < kMaxSpareBlocks) {
            block->next = std::move(spare_);
            spare_ = std::move(block);
            ++spareCount_;
            return;
        }
    }
    // Freed here, outside the lock.
}

ThreadStages::ThreadStages() : id_(nextStagesId.fetch_add(1)) {}

ThreadStages::~ThreadStages() {
    std::lock_guard<SlimLock> lock(listLock_);
    for (const std::shared_ptr<ThreadStage>& stage : stages_) {
        stage->orphaned.store(true);
    }
}

ThreadStage* ThreadStages::currentThreadStage() {
    ThreadStageSlot* slot = threadSlot();
    if (slot == nullptr) {
        return nullptr;
    }
    for (const auto& [id, stage] : slot->stages) {
        if (id == id_) {
            return stage.get();
        }
    }
    // A thread meets a new logger rarely: the stages of loggers that are gone go now.
    slot->stages.erase(std::remove_if(slot->stages.begin(), slot->stages.end(),
                                      [](const auto& entry) { return entry.second->orphaned.load(); }),
                       slot->stages.end());
    auto stage = std::make_shared<ThreadStage>();
    {
        std::lock_guard<SlimLock> lock(listLock_);
        stages_.push_back(stage);
    }
    slot->stages.emplace_back(id_, stage);
    return stage.get();
}

std::size_t ThreadStages::store(PendingEntry&& entry, RecordBlockPool& pool) {
    ThreadStage* const stage = currentThreadStage();
    if (stage == nullptr) {
        return 0;
    }
    std::unique_lock<SlimLock> lock(stage->lock);
    if (!stage->entries.hasRoom()) {
        // Never while holding the lock: the sweep would wait for it.
        lock.unlock();
        std::unique_ptr<RecordBlock> block = pool.take();
        lock.lock();
        // A sweep may have run meanwhile; the block is needed either way, as the chain it
        // left is empty or still full.
        stage->entries.appendBlock(std::move(block));
    }
    return stage->entries.push(std::move(entry)).heldBytes();
}

void ThreadStages::takeAll(std::vector<std::unique_ptr<RecordBlock>>& taken) {
    std::lock_guard<SlimLock> listLock(listLock_);
    for (const std::shared_ptr<ThreadStage>& stage : stages_) {
        std::lock_guard<SlimLock> lock(stage->lock);
        if (!stage->entries.empty()) {
            taken.push_back(stage->entries.take());
        }
    }
    // Only this list holds the stage of a thread that has ended, and nothing can add to it.
    stages_.erase(std::remove_if(stages_.begin(), stages_.end(),
                                 [](const std::shared_ptr<ThreadStage>& stage) {
                                     return stage.use_count() == 1 && stage->entries.empty();
                                 }),
                  stages_.end());
}

}  // namespace ember
