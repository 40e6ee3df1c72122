#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/ExternalInputHint.h"
#include "AsyncQueue/ThreadIds.h"
#include "logging/Log.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace ember {

namespace {

constexpr int kGroupId = 0;

struct DrainSignal {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

// By hand: the C library's formatting costs more than the rest of the record together.
void assignThreadIdText(std::string& text, std::uint32_t threadId) {
    char digits[2 + 8];
    char* const end = digits + sizeof(digits);
    const auto [last, error] = std::to_chars(digits + 2, end, threadId, 16);
    digits[0] = '0';
    digits[1] = 'x';
    text.assign(digits, error == std::errc() ? last : digits + 2);
}

void assignReducedSourceFile(std::string& text, const std::string& path) {
    const std::size_t lastSeparator = path.find_last_of("/\\");
    text.assign(path, lastSeparator == std::string::npos ? 0 : lastSeparator + 1);
}

}  // namespace

// A "doLog" task. Destroyed without having run (a stopping queue drops what it is given), it
// says so, and the next record queues another.
class RootLogger::BatchWriter {
public:
    explicit BatchWriter(RootLogger& logger) : logger_(&logger) {}
    BatchWriter(BatchWriter&& other) noexcept : logger_(std::exchange(other.logger_, nullptr)) {}
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;
    BatchWriter& operator=(BatchWriter&&) = delete;
    ~BatchWriter() {
        if (logger_ != nullptr) {
            logger_->writerLost.store(true);
        }
    }

    void operator()() {
        if (RootLogger* logger = std::exchange(logger_, nullptr)) {
            logger->writeBatch();
        }
    }

private:
    RootLogger* logger_;
};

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

RootLogger::~RootLogger() {
    try {
        if (queue->isQueueThread()) {
            // Destroyed by one of its own tasks: the others cannot be waited for.
            queue->cancelTasks(kGroupId);
            return;
        }
        {
            std::lock_guard<SlimLock> lock(batchLock);
            if (writerLost.exchange(false) || !writerQueued) {
                writerQueued = false;
                if (!openEntries.empty()) {
                    queueWriterLocked("doLog");
                }
            }
        }
        // A stopping queue runs every task it holds before it returns.
        if (!queue->isStopped()) {
            queue->stop();
        }
    } catch (...) {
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
    accept(takeRecord(std::move(message), level, sourceLine, std::move(sourceFile), std::move(functionName),
                      std::move(tag)),
           "doLog", true);
}

PendingEntry RootLogger::takeRecord(std::string message, RootLoggerLevel::Level level, int sourceLine,
                                    std::string sourceFile, std::string functionName, std::string tag) {
    PendingEntry pending;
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

// Swaps the strings of `pending` into `record`; `pending` keeps the old storage for reuse.
void RootLogger::fillComponents(PendingEntry& pending, LogComponents& record, TimestampFormatter& formatter) const {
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
    PendingEntry pending =
        takeRecord(std::move(message), level, sourceLine, sourceFile, std::move(functionName), std::move(tag));
    LogComponents record;
    TimestampFormatter formatter;
    fillComponents(pending, record, formatter);
    return record;
}

// Entries that arrive while a "doLog" task waits share that task: each task costs a wake-up of
// the logging thread and two thread renames. The task is queued before the lock is released,
// so no entry waits for a task that is not queued yet (a drain queued later cannot overtake it).
void RootLogger::accept(PendingEntry&& entry, const char* taskName, bool counted) {
    try {
        const std::size_t arrivingBytes = counted ? entry.heldBytes() : 0;
        std::unique_ptr<RecordBlock> madeBlock;
        std::unique_lock<SlimLock> lock(batchLock);
        for (;;) {
            if (counted && (waitingRecords >= kMaxWaitingRecords || waitingBytes + arrivingBytes > kMaxWaitingBytes)) {
                ++droppedRecords;
                break;
            }
            if (!openEntries.hasRoom()) {
                if (spareBlocks) {
                    std::unique_ptr<RecordBlock> spare = std::move(spareBlocks);
                    spareBlocks = std::move(spare->next);
                    --spareBlockCount;
                    openEntries.appendBlock(std::move(spare));
                } else if (madeBlock) {
                    openEntries.appendBlock(std::move(madeBlock));
                } else {
                    // Never allocate under the lock: every other caller would wait for it.
                    lock.unlock();
                    madeBlock = std::make_unique<RecordBlock>();
                    lock.lock();
                    continue;
                }
            }
            PendingEntry& stored = openEntries.push(std::move(entry));
            if (counted) {
                ++waitingRecords;
                waitingBytes += stored.heldBytes();
            }
            if (writerLost.exchange(false)) {
                writerQueued = false;
            }
            if (!writerQueued) {
                queueWriterLocked(taskName);
            }
            break;
        }
        if (madeBlock && spareBlockCount < kMaxSpareBlocks) {
            madeBlock->next = std::move(spareBlocks);
            spareBlocks = std::move(madeBlock);
            ++spareBlockCount;
        }
        lock.unlock();
    } catch (...) {
        // The entry is lost; logging never disturbs its caller.
    }
}

void RootLogger::queueWriterLocked(const char* taskName) {
    bool queued = true;
    try {
        queue->enqueue(taskName, BatchWriter(*this), IAsyncQueue::kBack, kGroupId);
    } catch (...) {
        queued = false;
    }
    // A task that was dropped has said so by now; the entries wait for the next one.
    writerQueued = !writerLost.exchange(false) && queued;
}

// A batch that is still small waits a moment for more: a steady trickle of records then costs
// one wake-up of this thread per moment instead of one per record.
void RootLogger::lingerWhileSmall() {
    {
        std::lock_guard<SlimLock> lock(batchLock);
        if (waitingRecords >= kLingerBelowRecords) {
            return;
        }
    }
    Sleep(kLingerMilliseconds);
}

void RootLogger::writeBatch() {
    lingerWhileSmall();
    std::unique_ptr<RecordBlock> blocks;
    std::size_t dropped = 0;
    {
        std::lock_guard<SlimLock> lock(batchLock);
        writerQueued = false;
        blocks = openEntries.take();
        dropped = std::exchange(droppedRecords, 0);
    }
    std::size_t writtenRecords = 0;
    std::size_t writtenBytes = 0;
    for (RecordBlock* block = blocks.get(); block != nullptr; block = block->next.get()) {
        for (std::size_t index = 0; index < block->used; ++index) {
            PendingEntry& entry = block->entries[index];
            if (!entry.loggerToRegister) {
                ++writtenRecords;
                writtenBytes += entry.heldBytes();
            }
            writeEntry(entry);
        }
    }
    if (dropped > 0) {
        writeDroppedNotice(dropped);
    }
    for (const std::shared_ptr<ILogger>& logger : loggers) {
        try {
            logger->endOfBatch();
        } catch (...) {
        }
    }
    // Counted until written, so that the limits cover the batch in writing too.
    recycle(std::move(blocks), writtenRecords, writtenBytes);
}

void RootLogger::writeEntry(PendingEntry& entry) {
    if (entry.loggerToRegister) {
        std::shared_ptr<ILogger> logger = std::move(entry.loggerToRegister);
        entry.loggerToRegister.reset();
        if (std::find(loggers.begin(), loggers.end(), logger) == loggers.end()) {
            loggers.push_back(std::move(logger));
        }
        return;
    }
    if (entry.readyMadeRecord) {
        std::unique_ptr<LogComponents> record = std::move(entry.readyMadeRecord);
        dispatch(*record);
        return;
    }
    fillComponents(entry, recordInWriting, timestampFormatter);
    dispatch(recordInWriting);
}

void RootLogger::recycle(std::unique_ptr<RecordBlock> blocks, std::size_t writtenRecords, std::size_t writtenBytes) {
    for (RecordBlock* block = blocks.get(); block != nullptr; block = block->next.get()) {
        for (std::size_t index = 0; index < block->used; ++index) {
            // Storage of large messages is not kept for later ones.
            std::string& message = block->entries[index].messageText;
            if (message.capacity() > kKeptMessageCapacity) {
                std::string().swap(message);
            }
        }
        block->used = 0;
    }
    std::unique_ptr<RecordBlock> excess;
    {
        std::lock_guard<SlimLock> lock(batchLock);
        waitingRecords -= writtenRecords;
        waitingBytes -= writtenBytes;
        while (blocks) {
            std::unique_ptr<RecordBlock> next = std::move(blocks->next);
            std::unique_ptr<RecordBlock>& list = spareBlockCount < kMaxSpareBlocks ? spareBlocks : excess;
            if (&list == &spareBlocks) {
                ++spareBlockCount;
            }
            blocks->next = std::move(list);
            list = std::move(blocks);
            blocks = std::move(next);
        }
    }
    // `excess` is freed here, outside the lock.
}

void RootLogger::writeDroppedNotice(std::size_t droppedRecords) {
    EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
    EMBER_SCRAMBLED_FILE(scrambledFile);
    PendingEntry notice = takeRecord(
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
    // Travels with the records, so every record accepted from now on reaches the sink.
    PendingEntry registration;
    registration.loggerToRegister = std::move(logger);
    accept(std::move(registration), "registerLogger", false);
    hasLoggers.store(true);
}

void RootLogger::writeRecord(const LogComponents& record, RootLoggerLevel::Level) {
    if (!hasLoggers.load()) {
        return;
    }
    try {
        PendingEntry entry;
        entry.readyMadeRecord = std::make_unique<LogComponents>(record);
        accept(std::move(entry), "writeRecord", true);
    } catch (...) {
    }
}

void RootLogger::setLogFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(folderLock);
    logFolder.swap(folder);
}

std::string RootLogger::logFolderPath() const {
    std::lock_guard<std::mutex> lock(folderLock);
    return logFolder;
}

bool RootLogger::drain(std::chrono::milliseconds timeout, std::function<void()> onLoggingThread) {
    if (queue->isQueueThread()) {
        return false;
    }
    {
        // Entries whose task was lost get one before the drain is queued behind them.
        std::lock_guard<SlimLock> lock(batchLock);
        if (writerLost.exchange(false)) {
            writerQueued = false;
        }
        if (!writerQueued && !openEntries.empty()) {
            queueWriterLocked("doLog");
        }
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
