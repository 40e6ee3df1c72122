#pragma once

#include <cstdint>
#include <string>

namespace ember {

// One record, filled on the caller's thread and formatted on the logging thread.
struct LogComponents {
    std::string timestamp;
    std::string levelName;
    std::string threadId;
    std::string processId;
    std::string inputHint;
    std::string sourceFile;
    std::string functionName;
    std::string messageText;
    std::string logTag;
    std::int32_t sourceLine = 0;
};

}  // namespace ember
