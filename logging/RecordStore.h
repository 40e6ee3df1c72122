#pragma once

// Entries waiting for the logging thread, kept in fixed blocks that are reused batch after
// batch. Storing an entry never reallocates what is already stored, and a block that must be
// made is made by the caller outside the logger's lock.

#include "logging/ILogger.h"
#include "logging/LogComponents.h"
#include "logging/LogLevel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ember {

// What the caller's thread takes: raw values and moved strings. The text fields of the record
// are made from them on the logging thread. A registration or a ready-made record travels the
// same way, so that everything reaches the sinks in the order it was handed over.
struct PendingEntry {
    // The order in which the logger accepted it, across threads.
    std::uint64_t sequence = 0;
    std::int64_t unixMilliseconds = 0;
    std::uint32_t threadId = 0;
    RootLoggerLevel::Level level = RootLoggerLevel::Unknown;
    std::int32_t sourceLine = 0;
    std::string inputHint;
    std::string sourceFile;
    std::string functionName;
    std::string messageText;
    std::string logTag;
    std::shared_ptr<ILogger> loggerToRegister;
    std::unique_ptr<LogComponents> readyMadeRecord;

    // Roughly the memory the entry holds while it waits.
    std::size_t heldBytes() const;
};

struct RecordBlock {
    static constexpr std::size_t kEntries = 256;

    std::array<PendingEntry, kEntries> entries;
    std::size_t used = 0;
    std::unique_ptr<RecordBlock> next;
};

// A chain of blocks, filled at its tail.
class RecordChain {
public:
    bool hasRoom() const { return tail_ != nullptr && tail_->used < RecordBlock::kEntries; }
    bool empty() const { return head_ == nullptr; }
    void appendBlock(std::unique_ptr<RecordBlock> block);
    // Only when hasRoom(). The entry's old storage goes back to `entry`.
    PendingEntry& push(PendingEntry&& entry) {
        PendingEntry& slot = tail_->entries[tail_->used++];
        slot = std::move(entry);
        return slot;
    }
    // Hands the whole chain over, leaving this one empty.
    std::unique_ptr<RecordBlock> take();

private:
    std::unique_ptr<RecordBlock> head_;
    RecordBlock* tail_ = nullptr;
};

}  // namespace ember
