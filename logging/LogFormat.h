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

// Milliseconds since 1970-01-01 00:00:00 UTC, rounded down.
std::int64_t currentUnixMilliseconds();

// UTC with milliseconds, for example "2024-03-05T14:07:09.123Z".
std::string formatTimestamp(std::chrono::system_clock::time_point time);
std::string currentTimestamp();

// Writes time stamps in the format above, working out the calendar once per second only.
class TimestampFormatter {
public:
    void assign(std::string& text, std::int64_t unixMilliseconds);

private:
    std::int64_t cachedSecond_ = INT64_MIN;
    char secondText_[24] = {};
};

// The text after the last slash or backslash; the whole text when it has neither.
std::string reduceSourceFile(const std::string& path);

// The line as written, without a line end, with the "TME" and "AppLifeCycle #" rules applied.
std::string formatLogLine(const LogComponents& record);
// The same line into `line`, whose storage is reused.
void assignLogLine(std::string& line, const LogComponents& record);

}  // namespace ember
