#pragma once

// The logging thread's side: records made into lines and handed to every registered sink.

#include "logging/ILogger.h"
#include "logging/LogComponents.h"
#include "logging/LogFormat.h"
#include "logging/RecordStore.h"

#include <memory>
#include <string>
#include <vector>

namespace ember {

// Makes the text fields of `record` from `pending`, swapping the strings, so that `pending`
// keeps the old storage for reuse.
void fillComponents(PendingEntry& pending, LogComponents& record, TimestampFormatter& formatter);

class SinkDispatch {
public:
    // A sink registered twice is kept once.
    void addSink(std::shared_ptr<ILogger> sink);
    // A registration, a ready-made record or a record: each to every sink.
    void write(PendingEntry& entry);
    // The notice of records that were dropped, as a Warn line of its own.
    void writeDroppedNotice(std::size_t droppedRecords, PendingEntry notice);
    void endOfBatch();

private:
    // A failing sink costs the record it failed on, never the rest of the batch.
    void dispatch(const LogComponents& record);

    std::vector<std::shared_ptr<ILogger>> sinks_;
    // Kept so that their storage is reused record after record.
    TimestampFormatter timestampFormatter_;
    LogComponents recordInWriting_;
    std::string lineInWriting_;
};

}  // namespace ember
