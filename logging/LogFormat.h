#pragma once

// The pieces of a log line and the line itself.

#include "logging/LogComponents.h"
#include "logging/LogLevel.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ember {

// "Unknown" for any value outside the table of levels.
const char* levelName(std::int32_t level);

// UTC with milliseconds, for example "2024-03-05T14:07:09.123Z".
std::string formatTimestamp(std::chrono::system_clock::time_point time);
std::string currentTimestamp();

// The text after the last slash or backslash; the whole text when it has neither.
std::string reduceSourceFile(const std::string& path);

// The line as written, without a line end, with the "TME" and "AppLifeCycle #" rules applied.
std::string formatLogLine(const LogComponents& record);

}  // namespace ember
