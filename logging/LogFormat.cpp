#include "logging/LogFormat.h"

#include <algorithm>
#include <cstdio>

namespace ember {

namespace {

constexpr const char* kLevelNames[] = {"Unknown", "Trace", "Debug", "Info", "Warn", "Error", "Private", "Test"};

}  // namespace

const char* levelName(std::int32_t level) {
    if (level < 0 || level >= static_cast<std::int32_t>(std::size(kLevelNames))) {
        return kLevelNames[RootLoggerLevel::Unknown];
    }
    return kLevelNames[level];
}

std::string formatTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(time);
    const auto day = floor<days>(milliseconds);
    const year_month_day date(day);
    const hh_mm_ss<std::chrono::milliseconds> timeOfDay(milliseconds - day);
    char text[40] = {};
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(timeOfDay.hours().count()), static_cast<int>(timeOfDay.minutes().count()),
                  static_cast<int>(timeOfDay.seconds().count()), static_cast<int>(timeOfDay.subseconds().count()));
    return text;
}

std::string currentTimestamp() { return formatTimestamp(std::chrono::system_clock::now()); }

std::string reduceSourceFile(const std::string& path) {
    const std::size_t lastSeparator = path.find_last_of("/\\");
    return lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
}

std::string formatLogLine(const LogComponents& record) {
    std::string message = record.messageText;
    if (record.sourceFile == "TME") {
        std::replace(message.begin(), message.end(), '\n', ' ');
    }
    const std::string& tag = record.logTag == "AppLifeCycle #" ? std::string() : record.logTag;

    std::string line;
    line.reserve(record.timestamp.size() + record.sourceFile.size() + record.functionName.size() + message.size() +
                 tag.size() + 64);
    line += record.timestamp;
    line += " <";
    line += record.levelName;
    line += "> [";
    line += record.processId;
    line += ':';
    line += record.threadId;
    line += "][";
    line += record.inputHint;
    line += ']';
    line += record.sourceFile;
    line += ':';
    line += std::to_string(record.sourceLine);
    line += ' ';
    line += record.functionName;
    line += ':';
    line += tag;
    line += ':';
    line += message;
    return line;
}

}  // namespace ember
