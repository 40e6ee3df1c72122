#pragma once

// The process-wide logger: a level gate on the caller's thread, and formatting and sink
// calls on its own queue thread, so that callers never wait for file output. Callers stage
// their records per thread; the logging thread takes them in batches.

#include "AsyncQueue/IAsyncQueue.h"
#include "logging/ILogger.h"
#include "logging/LevelGate.h"
#include "logging/LogComponents.h"
#include "logging/LogFormat.h"
#include "logging/LogLevel.h"
#include "logging/RecordStore.h"
#include "logging/SinkDispatch.h"
#include "logging/SlimLock.h"
#include "logging/ThreadStages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ember {

class RootLogger {
public:
    // Records waiting for the logging thread, the batch in writing included, beyond this many
    // are dropped and counted...
    static constexpr std::size_t kMaxWaitingRecords = 100000;
    // ... and beyond this many bytes held.
    static constexpr std::size_t kMaxWaitingBytes = 64 * 1024 * 1024;

    // The process's logger, created on first use and never destroyed.
    static RootLogger& instance();

    // Without a queue of its own, the logger makes the "RootLogger" queue.
    explicit RootLogger(std::shared_ptr<IAsyncQueue> queue = nullptr);
    // Writes what is waiting and stops the queue, whose tasks use this object.
    ~RootLogger();

    RootLogger(const RootLogger&) = delete;
    RootLogger& operator=(const RootLogger&) = delete;

    bool isEnabled(RootLoggerLevel::Level level) const;
    void log(std::string message, RootLoggerLevel::Level level, int sourceLine, std::string sourceFile,
             std::string functionName, std::string tag);
    LogComponents makeComponents(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                 const std::string& sourceFile, std::string functionName, std::string tag) const;
    void registerLogger(std::shared_ptr<ILogger> logger);
    // Hands a record made elsewhere to the sinks, on the logging thread like every other.
    void writeRecord(const LogComponents& record, RootLoggerLevel::Level level);

    void setLogFolder(std::string folder);
    std::string logFolderPath() const;

    // Waits, at most `timeout`, until the queue has run every task queued before this call and
    // every record accepted before it is written, then runs `onLoggingThread` there (for
    // example to flush a file). True when it did.
    bool drain(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

private:
    class BatchWriter;

    static constexpr std::size_t kKeptMessageCapacity = 4096;
    static constexpr std::size_t kLingerBelowRecords = RecordBlock::kEntries;
    static constexpr unsigned long kLingerMilliseconds = 1;

    static PendingEntry takeRecord(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                   std::string sourceFile, std::string functionName, std::string tag);
    // Counts the entry against the limits above, stages it, and sees that a writer comes.
    void accept(PendingEntry&& entry);
    std::uint64_t waitingRecords() const;
    // Queues a "doLog" task unless one is queued and has not yet swept the stages. Called
    // with no lock held: queuing wakes the logging thread, a call into the wineserver.
    void requestWriter();
    void lingerWhileSmall();
    // Sweeps the stages and writes what they held, in the order it was accepted.
    void writeBatch();
    void recycle(std::vector<std::unique_ptr<RecordBlock>>& blocks);

    std::shared_ptr<IAsyncQueue> queue;
    std::atomic<bool> hasLoggers{false};
    bool privateEnabled = kLevelGateSettings.privateEnabled;
    bool verbose = kLevelGateSettings.verbose;
    RootLoggerLevel::Level minimumLevel = kLevelGateSettings.minimumLevel;

    mutable std::mutex folderLock;
    std::string logFolder;

    ThreadStages stages;
    RecordBlockPool blockPool;
    // Registrations wait here, apart from the records: a sweep takes them after the stages and
    // applies them first, so a record accepted after a registration always reaches its sink.
    SlimLock registrationLock;
    std::vector<PendingEntry> registrations;

    // Records accepted so far, which also numbers them, and records written so far: the
    // difference is what waits, the batch in writing included.
    std::atomic<std::uint64_t> acceptedRecords{0};
    std::atomic<std::uint64_t> writtenRecords{0};
    // Can dip below zero for a moment: a batch may be written before its bytes are added.
    std::atomic<std::int64_t> waitingBytes{0};
    std::atomic<std::size_t> droppedRecords{0};
    // A "doLog" task is queued and has not yet begun its sweep.
    std::atomic<bool> writerRequested{false};

    // The logging thread's own.
    SinkDispatch sinks;
    std::vector<std::unique_ptr<RecordBlock>> sweptBlocks;
    std::vector<PendingEntry*> sweptEntries;
    std::vector<PendingEntry> sweptRegistrations;
};

// Registers a sink with the process's logger. Records written after this call reach it.
void addLogger(std::shared_ptr<ILogger> logger, std::string logFolder);

// Lets the process's logger write what it holds before the process ends; see RootLogger::drain.
bool drainLogQueue(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

}  // namespace ember
