#pragma once

// The process-wide logger: a level gate on the caller's thread, and formatting and sink
// calls on its own queue thread, so that callers never wait for file output.

#include "AsyncQueue/IAsyncQueue.h"
#include "logging/ILogger.h"
#include "logging/LevelGate.h"
#include "logging/LogComponents.h"
#include "logging/LogFormat.h"
#include "logging/LogLevel.h"
#include "logging/RecordStore.h"
#include "logging/SlimLock.h"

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

    // Waits, at most `timeout`, until the queue has run every task queued before this call,
    // then runs `onLoggingThread` there (for example to flush a file). True when it did.
    bool drain(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

private:
    class BatchWriter;

    static constexpr std::size_t kMaxSpareBlocks = 8;
    static constexpr std::size_t kKeptMessageCapacity = 4096;
    static constexpr std::size_t kLingerBelowRecords = RecordBlock::kEntries;
    static constexpr unsigned long kLingerMilliseconds = 1;

    static PendingEntry takeRecord(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                   std::string sourceFile, std::string functionName, std::string tag);
    void fillComponents(PendingEntry& pending, LogComponents& record, TimestampFormatter& formatter) const;
    // `counted`: whether the entry is held to the limits above, which registrations are not.
    void accept(PendingEntry&& entry, const char* taskName, bool counted);
    // Only with batchLock held.
    void queueWriterLocked(const char* taskName);
    void lingerWhileSmall();
    void writeBatch();
    void writeEntry(PendingEntry& entry);
    void recycle(std::unique_ptr<RecordBlock> blocks, std::size_t writtenRecords, std::size_t writtenBytes);
    void writeDroppedNotice(std::size_t droppedRecords);
    void dispatch(const LogComponents& record);

    // The logging thread's own.
    std::vector<std::shared_ptr<ILogger>> loggers;
    std::shared_ptr<IAsyncQueue> queue;
    std::atomic<bool> hasLoggers{false};
    bool privateEnabled = kLevelGateSettings.privateEnabled;
    bool verbose = kLevelGateSettings.verbose;
    RootLoggerLevel::Level minimumLevel = kLevelGateSettings.minimumLevel;

    mutable std::mutex folderLock;
    std::string logFolder;

    // Guarded by batchLock.
    SlimLock batchLock;
    RecordChain openEntries;
    std::unique_ptr<RecordBlock> spareBlocks;
    std::size_t spareBlockCount = 0;
    std::size_t waitingRecords = 0;
    std::size_t waitingBytes = 0;
    std::size_t droppedRecords = 0;
    // A "doLog" task is queued and has not yet taken the open entries.
    bool writerQueued = false;
    // Set when a queued "doLog" task was destroyed without running.
    std::atomic<bool> writerLost{false};

    // Used on the logging thread only; kept so that their storage is reused record after record.
    TimestampFormatter timestampFormatter;
    LogComponents recordInWriting;
    std::string lineInWriting;
};

// Registers a sink with the process's logger. Records written after this call reach it.
void addLogger(std::shared_ptr<ILogger> logger, std::string logFolder);

// Lets the process's logger write what it holds before the process ends; see RootLogger::drain.
bool drainLogQueue(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

}  // namespace ember
