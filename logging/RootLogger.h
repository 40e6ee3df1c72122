#pragma once

// The process-wide logger: a level gate on the caller's thread, and formatting and sink
// calls on its own queue thread, so that callers never wait for file output.

#include "AsyncQueue/IAsyncQueue.h"
#include "logging/ILogger.h"
#include "logging/LevelGate.h"
#include "logging/LogComponents.h"
#include "logging/LogLevel.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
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
    struct PendingRecord {
        LogComponents record;
        RootLoggerLevel::Level level;
    };
    // Records queued since the last "doLog" task was queued; that task writes them all.
    struct RecordBatch {
        std::vector<PendingRecord> records;
    };

    void doLog(LogComponents record, RootLoggerLevel::Level level);
    void writeBatch(const std::shared_ptr<RecordBatch>& batch);

    std::vector<std::shared_ptr<ILogger>> loggers;
    std::string logFolder;
    std::shared_ptr<IAsyncQueue> queue;
    std::atomic<bool> hasLoggers{false};
    bool privateEnabled = kLevelGateSettings.privateEnabled;
    bool verbose = kLevelGateSettings.verbose;
    RootLoggerLevel::Level minimumLevel = kLevelGateSettings.minimumLevel;

    std::mutex batchMutex;
    std::shared_ptr<RecordBatch> openBatch;
};

// Registers a sink with the process's logger. Records written after this call reach it.
void addLogger(std::shared_ptr<ILogger> logger, std::string logFolder);

// Lets the process's logger write what it holds before the process ends; see RootLogger::drain.
bool drainLogQueue(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread = {});

}  // namespace ember
