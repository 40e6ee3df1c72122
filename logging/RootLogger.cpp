#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/ExternalInputHint.h"
#include "AsyncQueue/ThreadIds.h"
#include "logging/Log.h"
#include "logging/LogFormat.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace ember {

namespace {

constexpr int kGroupId = 0;

struct DrainSignal {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

}  // namespace

RootLogger& RootLogger::instance() {
    // Deliberately never destroyed: records may be written until the very end of the process.
    static RootLogger* const logger = std::make_unique<RootLogger>().release();
    return *logger;
}

RootLogger::RootLogger(std::shared_ptr<IAsyncQueue> queue) : queue(std::move(queue)) {
    if (!this->queue) {
        this->queue = std::make_shared<AsyncQueue>("RootLogger", false);
    }
}

bool RootLogger::isEnabled(RootLoggerLevel::Level level) const {
    return levelPassesGate(level, LevelGateSettings{privateEnabled, verbose, minimumLevel});
}

void RootLogger::log(std::string message, RootLoggerLevel::Level level, int sourceLine, std::string sourceFile,
                     std::string functionName, std::string tag) {
    if (!isEnabled(level) || !hasLoggers.load()) {
        return;
    }
    doLog(makeComponents(std::move(message), level, sourceLine, sourceFile, std::move(functionName), std::move(tag)),
          level);
}

LogComponents RootLogger::makeComponents(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                         const std::string& sourceFile, std::string functionName,
                                         std::string tag) const {
    LogComponents record;
    record.timestamp = currentTimestamp();
    record.levelName = levelName(level);
    record.threadId = getCurrentThreadIdText();
    record.processId = std::to_string(getCurrentProcessIdCached());
    record.inputHint = getExternalInputHintText();
    record.sourceFile = reduceSourceFile(sourceFile);
    record.functionName = std::move(functionName);
    record.messageText = std::move(message);
    record.logTag = std::move(tag);
    record.sourceLine = sourceLine;
    return record;
}

// Each task costs two thread renames, which are slow system calls on some systems, so records
// that arrive while a "doLog" task waits share that task. Order is kept: a registration closes
// the open batch, so later records go to a task queued after the registration.
void RootLogger::doLog(LogComponents record, RootLoggerLevel::Level level) {
    try {
        std::shared_ptr<RecordBatch> newBatch;
        {
            std::lock_guard<std::mutex> lock(batchMutex);
            if (!openBatch) {
                openBatch = std::make_shared<RecordBatch>();
                newBatch = openBatch;
            }
            openBatch->records.push_back({std::move(record), level});
        }
        if (!newBatch) {
            return;
        }
        try {
            queue->enqueue("doLog", [this, newBatch] { writeBatch(newBatch); }, IAsyncQueue::kBack, kGroupId);
        } catch (...) {
            std::lock_guard<std::mutex> lock(batchMutex);
            if (openBatch == newBatch) {
                openBatch.reset();
            }
            throw;
        }
    } catch (...) {
        // The record is lost; logging never disturbs its caller.
    }
}

void RootLogger::writeBatch(const std::shared_ptr<RecordBatch>& batch) {
    std::vector<PendingRecord> records;
    {
        std::lock_guard<std::mutex> lock(batchMutex);
        if (openBatch == batch) {
            openBatch.reset();
        }
        records.swap(batch->records);
    }
    for (const PendingRecord& pending : records) {
        writeRecord(pending.record, pending.level);
    }
}

void RootLogger::registerLogger(std::shared_ptr<ILogger> logger) {
    if (!logger) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(batchMutex);
        openBatch.reset();
        queue->enqueue(
            "registerLogger",
            [this, logger = std::move(logger)] {
                hasLoggers.store(true);
                if (std::find(loggers.begin(), loggers.end(), logger) == loggers.end()) {
                    loggers.push_back(logger);
                }
            },
            IAsyncQueue::kBack, kGroupId);
    }
    // Tasks run in queuing order, so every record accepted from now on reaches the sink.
    hasLoggers.store(true);
}

void RootLogger::writeRecord(const LogComponents& record, RootLoggerLevel::Level) {
    const std::string line = formatLogLine(record);
    for (const std::shared_ptr<ILogger>& logger : loggers) {
        logger->log(line, record);
    }
}

void RootLogger::setLogFolder(std::string folder) { logFolder = std::move(folder); }

bool RootLogger::drain(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread) {
    if (queue->isQueueThread()) {
        return false;
    }
    auto signal = std::make_shared<DrainSignal>();
    queue->enqueue(
        "drain",
        [signal, onLoggingThread = std::move(onLoggingThread)] {
            if (onLoggingThread) {
                onLoggingThread();
            }
            std::lock_guard<std::mutex> lock(signal->mutex);
            signal->done = true;
            signal->condition.notify_all();
        },
        IAsyncQueue::kBack, kGroupId);
    std::unique_lock<std::mutex> lock(signal->mutex);
    return signal->condition.wait_for(lock, timeout, [&signal] { return signal->done; });
}

void writeLog(std::string message, RootLoggerLevel::Level level, int sourceLine, std::string sourceFile,
              std::string functionName, std::string tag) {
    RootLogger::instance().log(std::move(message), level, sourceLine, std::move(sourceFile), std::move(functionName),
                               std::move(tag));
}

void addLogger(std::shared_ptr<ILogger> logger, std::string logFolder) {
    RootLogger& root = RootLogger::instance();
    root.registerLogger(std::move(logger));
    root.setLogFolder(std::move(logFolder));
}

bool drainLogQueue(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread) {
    return RootLogger::instance().drain(timeout, std::move(onLoggingThread));
}

}  // namespace ember
