#pragma once

#include "logging/LogComponents.h"

#include <string>

namespace ember {

// A destination for finished log lines. Called only on the logging thread.
class ILogger {
public:
    virtual ~ILogger() = default;
    // `line` carries no line end.
    virtual void log(const std::string& line, const LogComponents& record) = 0;
    // After each batch of records, and so whenever the logging thread runs out of work: a sink
    // that buffers lines writes them out here.
    virtual void endOfBatch() {}
};

}  // namespace ember
