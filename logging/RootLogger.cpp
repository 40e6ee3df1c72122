#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/ExternalInputHint.h"
#include "AsyncQueue/ThreadIds.h"
#include "logging/Log.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace ember {

namespace {

constexpr int kGroupId = 0;

struct DrainSignal {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

void assignThreadIdText(std::string& text, std::uint32_t threadId) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof(digits), "0x%lx", static_cast<unsigned long>(threadId));
    text.assign(digits, static_cast<std::size_t>(std::max(length, 0)));
}

void assignReducedSourceFile(std::string& text, const std::string& path) {
    const std::size_t lastSeparator = path.find_last_of("/\\");
    text.assign(path, lastSeparator == std::string::npos ? 0 : lastSeparator + 1);
}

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
    doLog(takeRecord(std::move(message), level, sourceLine, std::move(sourceFile), std::move(functionName),
                     std::move(tag)));
}

RootLogger::PendingRecord RootLogger::takeRecord(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                                 std::string sourceFile, std::string functionName, std::string tag) {
    PendingRecord pending;
    pending.unixMilliseconds = currentUnixMilliseconds();
    pending.threadId = GetCurrentThreadId();
    pending.level = level;
    pending.sourceLine = sourceLine;
    pending.inputHint = getExternalInputHintText();
    pending.sourceFile = std::move(sourceFile);
    pending.functionName = std::move(functionName);
    pending.messageText = std::move(message);
    pending.logTag = std::move(tag);
    return pending;
}

// Moves the strings of `pending` into `record`; `pending` is spent afterwards.
void RootLogger::fillComponents(PendingRecord& pending, LogComponents& record, TimestampFormatter& formatter) const {
    formatter.assign(record.timestamp, pending.unixMilliseconds);
    record.levelName.assign(levelName(pending.level));
    assignThreadIdText(record.threadId, pending.threadId);
    static const std::string processIdText = std::to_string(getCurrentProcessIdCached());
    record.processId.assign(processIdText);
    record.inputHint.swap(pending.inputHint);
    assignReducedSourceFile(record.sourceFile, pending.sourceFile);
    record.functionName.swap(pending.functionName);
    record.messageText.swap(pending.messageText);
    record.logTag.swap(pending.logTag);
    record.sourceLine = pending.sourceLine;
}

LogComponents RootLogger::makeComponents(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                         const std::string& sourceFile, std::string functionName,
                                         std::string tag) const {
    PendingRecord pending =
        takeRecord(std::move(message), level, sourceLine, sourceFile, std::move(functionName), std::move(tag));
    LogComponents record;
    TimestampFormatter formatter;
    fillComponents(pending, record, formatter);
    return record;
}

// Each task costs two thread renames, which are slow system calls on some systems, so records
// that arrive while a "doLog" task waits share that task. A batch is published only once its
// task is queued, so no record can wait in a batch that nothing will write.
void RootLogger::doLog(PendingRecord record) {
    try {
        std::lock_guard<SlimLock> lock(batchLock);
        if (openBatch) {
            if (openBatch->records.size() >= kMaxWaitingRecords) {
                ++openBatch->droppedRecords;
                return;
            }
            openBatch->records.push_back(std::move(record));
            return;
        }
        auto batch = std::make_shared<RecordBatch>();
        batch->records.push_back(std::move(record));
        queue->enqueue("doLog", [this, batch] { writeBatch(batch); }, IAsyncQueue::kBack, kGroupId);
        // A stopping queue destroys the task unrun; then no reference but ours is left.
        if (batch.use_count() > 1) {
            openBatch = std::move(batch);
        }
    } catch (...) {
        // The record is lost; logging never disturbs its caller.
    }
}

void RootLogger::writeBatch(const std::shared_ptr<RecordBatch>& batch) {
    std::vector<PendingRecord> records;
    std::size_t droppedRecords = 0;
    {
        std::lock_guard<SlimLock> lock(batchLock);
        if (openBatch == batch) {
            openBatch.reset();
        }
        records.swap(batch->records);
        droppedRecords = std::exchange(batch->droppedRecords, 0);
    }
    for (PendingRecord& pending : records) {
        fillComponents(pending, recordInWriting, timestampFormatter);
        dispatch(recordInWriting);
    }
    if (droppedRecords > 0) {
        writeDroppedNotice(droppedRecords);
    }
    for (const std::shared_ptr<ILogger>& logger : loggers) {
        try {
            logger->endOfBatch();
        } catch (...) {
        }
    }
}

void RootLogger::writeDroppedNotice(std::size_t droppedRecords) {
    EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
    EMBER_SCRAMBLED_FILE(scrambledFile);
    PendingRecord notice = takeRecord(
        "Dropped " + std::to_string(droppedRecords) + " log records because too many were waiting to be written",
        RootLoggerLevel::Warn, __LINE__, unscrambleSourceString(scrambledFile.bytes, scrambledFile.length),
        unscrambleSourceString(scrambledFunction.bytes, scrambledFunction.length), std::string());
    fillComponents(notice, recordInWriting, timestampFormatter);
    dispatch(recordInWriting);
}

// A failing sink costs the record it failed on, never the rest of the batch.
void RootLogger::dispatch(const LogComponents& record) {
    try {
        assignLogLine(lineInWriting, record);
        for (const std::shared_ptr<ILogger>& logger : loggers) {
            logger->log(lineInWriting, record);
        }
    } catch (...) {
    }
}

void RootLogger::registerLogger(std::shared_ptr<ILogger> logger) {
    if (!logger) {
        return;
    }
    {
        std::lock_guard<SlimLock> lock(batchLock);
        // Records accepted from now on go to a task queued after the registration.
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

void RootLogger::writeRecord(const LogComponents& record, RootLoggerLevel::Level) { dispatch(record); }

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
