#include "logging/SinkDispatch.h"

#include "AsyncQueue/ThreadIds.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace ember {

namespace {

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

void fillComponents(PendingEntry& pending, LogComponents& record, TimestampFormatter& formatter) {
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

void SinkDispatch::addSink(std::shared_ptr<ILogger> sink) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) {
        sinks_.push_back(std::move(sink));
    }
}

void SinkDispatch::write(PendingEntry& entry) {
    if (entry.loggerToRegister) {
        addSink(std::move(entry.loggerToRegister));
        entry.loggerToRegister.reset();
        return;
    }
    if (entry.readyMadeRecord) {
        std::unique_ptr<LogComponents> record = std::move(entry.readyMadeRecord);
        dispatch(*record);
        return;
    }
    fillComponents(entry, recordInWriting_, timestampFormatter_);
    dispatch(recordInWriting_);
}

void SinkDispatch::writeDroppedNotice(std::size_t droppedRecords, PendingEntry notice) {
    notice.messageText =
        "Dropped " + std::to_string(droppedRecords) + " log records because too many were waiting to be written";
    notice.level = RootLoggerLevel::Warn;
    fillComponents(notice, recordInWriting_, timestampFormatter_);
    dispatch(recordInWriting_);
}

void SinkDispatch::endOfBatch() {
    for (const std::shared_ptr<ILogger>& sink : sinks_) {
        try {
            sink->endOfBatch();
        } catch (...) {
        }
    }
}

void SinkDispatch::dispatch(const LogComponents& record) {
    try {
        assignLogLine(lineInWriting_, record);
        for (const std::shared_ptr<ILogger>& sink : sinks_) {
            sink->log(lineInWriting_, record);
        }
    } catch (...) {
    }
}

}  // namespace ember
