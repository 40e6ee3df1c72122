#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/ExternalInputHint.h"
#include "logging/Log.h"

#include <windows.h>

#include <algorithm>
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
            logger_->writerRequested.store(false);
        }
    }

    void operator()() {
        if (RootLogger* logger = std::exchange(logger_, nullptr)) {
            logger->lingerWhileSmall();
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
        // The last sweep, whatever is queued; a stopping queue runs every task it holds.
        queue->enqueue("doLog", [this] { writeBatch(); }, IAsyncQueue::kBack, kGroupId);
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
    try {
        accept(takeRecord(std::move(message), level, sourceLine, std::move(sourceFile), std::move(functionName),
                          std::move(tag)));
    } catch (...) {
        // The record is lost; logging never disturbs its caller.
    }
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

// The record is staged before the writer is asked for, and the writer clears its request
// before it sweeps: a record is either in the sweep of a writer already asked for or asks
// for one itself.
void RootLogger::accept(PendingEntry&& entry) {
    const auto arrivingBytes = static_cast<std::int64_t>(entry.heldBytes());
    if (waitingRecords() >= kMaxWaitingRecords ||
        waitingBytes.load() + arrivingBytes > static_cast<std::int64_t>(kMaxWaitingBytes)) {
        droppedRecords.fetch_add(1);
        // The notice of the drop is written even when nothing is logged after it.
        requestWriter();
        return;
    }
    entry.sequence = acceptedRecords.fetch_add(1);
    const std::size_t storedBytes = stages.store(std::move(entry), blockPool);
    if (storedBytes == 0) {
        writtenRecords.fetch_add(1);
        return;
    }
    waitingBytes.fetch_add(static_cast<std::int64_t>(storedBytes));
    requestWriter();
}

// Written first: read the other way round, records written in between could outnumber the
// accepted ones read before.
std::uint64_t RootLogger::waitingRecords() const {
    const std::uint64_t written = writtenRecords.load();
    return acceptedRecords.load() - written;
}

void RootLogger::requestWriter() {
    // Read before it is claimed: a record that finds the request standing writes nothing to
    // the flag every thread shares.
    if (writerRequested.load() || writerRequested.exchange(true)) {
        return;
    }
    try {
        queue->enqueue("doLog", BatchWriter(*this), IAsyncQueue::kBack, kGroupId);
    } catch (...) {
        // The records wait for the next one.
        writerRequested.store(false);
    }
}

// A batch that is still small waits a moment for more: a steady trickle of records then costs
// one wake-up of this thread per moment instead of one per record.
void RootLogger::lingerWhileSmall() {
    if (waitingRecords() < kLingerBelowRecords) {
        Sleep(kLingerMilliseconds);
    }
}

void RootLogger::writeBatch() {
    writerRequested.exchange(false);
    stages.takeAll(sweptBlocks);
    {
        std::lock_guard<SlimLock> lock(registrationLock);
        sweptRegistrations.swap(registrations);
    }
    const std::size_t dropped = droppedRecords.exchange(0);
    for (PendingEntry& registration : sweptRegistrations) {
        sinks.write(registration);
    }
    sweptRegistrations.clear();

    sweptEntries.clear();
    for (const std::unique_ptr<RecordBlock>& chain : sweptBlocks) {
        for (RecordBlock* block = chain.get(); block != nullptr; block = block->next.get()) {
            for (std::size_t index = 0; index < block->used; ++index) {
                sweptEntries.push_back(&block->entries[index]);
            }
        }
    }
    // Each thread's stage is in order already; the sort interleaves the threads.
    if (sweptBlocks.size() > 1) {
        std::sort(sweptEntries.begin(), sweptEntries.end(),
                  [](const PendingEntry* left, const PendingEntry* right) { return left->sequence < right->sequence; });
    }
    std::int64_t writtenBytes = 0;
    for (PendingEntry* entry : sweptEntries) {
        writtenBytes += static_cast<std::int64_t>(entry->heldBytes());
        sinks.write(*entry);
    }
    if (dropped > 0) {
        EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
        EMBER_SCRAMBLED_FILE(scrambledFile);
        sinks.writeDroppedNotice(
            dropped, takeRecord(std::string(), RootLoggerLevel::Warn, __LINE__,
                                unscrambleSourceString(scrambledFile.bytes, scrambledFile.length),
                                unscrambleSourceString(scrambledFunction.bytes, scrambledFunction.length), std::string()));
    }
    sinks.endOfBatch();
    // Counted until written, so that the limits cover the batch in writing too.
    const std::size_t written = sweptEntries.size();
    recycle(sweptBlocks);
    waitingBytes.fetch_sub(writtenBytes);
    writtenRecords.fetch_add(written);
}

void RootLogger::recycle(std::vector<std::unique_ptr<RecordBlock>>& blocks) {
    for (std::unique_ptr<RecordBlock>& chain : blocks) {
        while (chain) {
            std::unique_ptr<RecordBlock> next = std::move(chain->next);
            for (std::size_t index = 0; index < chain->used; ++index) {
                // Storage of large messages is not kept for later ones.
                std::string& message = chain->entries[index].messageText;
                if (message.capacity() > kKeptMessageCapacity) {
                    std::string().swap(message);
                }
            }
            blockPool.giveBack(std::move(chain));
            chain = std::move(next);
        }
    }
    blocks.clear();
}

void RootLogger::registerLogger(std::shared_ptr<ILogger> logger) {
    if (!logger) {
        return;
    }
    try {
        PendingEntry registration;
        registration.loggerToRegister = std::move(logger);
        {
            std::lock_guard<SlimLock> lock(registrationLock);
            registrations.push_back(std::move(registration));
        }
        hasLoggers.store(true);
        requestWriter();
    } catch (...) {
    }
}

void RootLogger::writeRecord(const LogComponents& record, RootLoggerLevel::Level) {
    if (!hasLoggers.load()) {
        return;
    }
    try {
        PendingEntry entry;
        entry.readyMadeRecord = std::make_unique<LogComponents>(record);
        accept(std::move(entry));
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
    auto signal = std::make_shared<DrainSignal>();
    // The drain sweeps the stages itself, so it never depends on a "doLog" task that another
    // thread is still queuing.
    queue->enqueue(
        "drain",
        [this, signal, onLoggingThread = std::move(onLoggingThread)] {
            writeBatch();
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
