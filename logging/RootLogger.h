#pragma once

// The process-wide logger: a level gate on the caller's thread, and formatting and sink
// calls on its own queue thread, so that callers never wait for file output.

#include "AsyncQueue/IAsyncQueue.h"
#include "logging/ILogger.h"
#include "logging/LevelGate.h"
#include "logging/LogComponents.h"
#include "logging/LogFormat.h"
#include "logging/LogLevel.h"
#include "logging/SlimLock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ember {

class RootLogger {
public:
    // Records waiting for the logging thread beyond this many are dropped and counted.
    static constexpr std::size_t kMaxWaitingRecords = 100000;

    // The process's logger, created on first use and never destroyed.
    static RootLogger& instance();

    // Without a queue of its own, the logger makes the "RootLogger" queue.
    explicit RootLogger(std::shared_ptr<IAsyncQueue> queue = nullptr);

    RootLogger(const RootLogger&) = delete;
    RootLogger& operator=(const RootLogger&) = delete;

    bool isEnabled(RootLoggerLevel::Level level) const;
    void log(std::string message, RootLoggerLevel::Level level, int sourceLine, std::string sourceFile,
             std::string functionName, std::string tag);
    LogComponents makeComponents(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                 const std::string& sourceFile, std::string functionName, std::string tag) const;
    void registerLogger(std::shared_ptr<ILogger> logger);
    void writeRecord(const LogComponents& record, RootLoggerLevel::Level level);

    void setLogFolder(std::string folder);

    // Waits, at most `timeout`, until the queue has run every task queued before this call,
    // then runs `onLoggingThread` there (for example to flush a file). True when it did.
    bool drain(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

private:
    // What the caller's thread takes: raw values and moved strings. The text fields of the
    // record are made from them on the logging thread.
    struct PendingRecord {
        std::int64_t unixMilliseconds = 0;
        std::uint32_t threadId = 0;
        RootLoggerLevel::Level level = RootLoggerLevel::Unknown;
        std::int32_t sourceLine = 0;
        std::string inputHint;
        std::string sourceFile;
        std::string functionName;
        std::string messageText;
        std::string logTag;
    };
    // Records accepted since its "doLog" task was queued; that task writes them all.
    struct RecordBatch {
        std::vector<PendingRecord> records;
        std::size_t droppedRecords = 0;
    };

    static PendingRecord takeRecord(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                    std::string sourceFile, std::string functionName, std::string tag);
    void fillComponents(PendingRecord& pending, LogComponents& record, TimestampFormatter& formatter) const;
    void doLog(PendingRecord record);
    void writeBatch(const std::shared_ptr<RecordBatch>& batch);
    void writeDroppedNotice(std::size_t droppedRecords);
    void dispatch(const LogComponents& record);

    std::vector<std::shared_ptr<ILogger>> loggers;
    std::string logFolder;
    std::shared_ptr<IAsyncQueue> queue;
    std::atomic<bool> hasLoggers{false};
    bool privateEnabled = kLevelGateSettings.privateEnabled;
    bool verbose = kLevelGateSettings.verbose;
    RootLoggerLevel::Level minimumLevel = kLevelGateSettings.minimumLevel;

    SlimLock batchLock;
    std::shared_ptr<RecordBatch> openBatch;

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
