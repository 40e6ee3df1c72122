#include "logging/LogFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace ember {

namespace {

constexpr const char* kLevelNames[] = {"Unknown", "Trace", "Debug", "Info", "Warn", "Error", "Private", "Test"};

// "YYYY-MM-DDTHH:MM:SS" of the second that holds `milliseconds`.
void writeSecondText(char (&text)[24], std::chrono::milliseconds milliseconds) {
    using namespace std::chrono;
    const auto day = floor<days>(milliseconds);
    const year_month_day date{sys_days(day)};
    const hh_mm_ss<std::chrono::milliseconds> timeOfDay(milliseconds - day);
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(timeOfDay.hours().count()), static_cast<int>(timeOfDay.minutes().count()),
                  static_cast<int>(timeOfDay.seconds().count()));
}

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

const char* levelName(std::int32_t level) {
    if (level < 0 || level >= static_cast<std::int32_t>(std::size(kLevelNames))) {
        return kLevelNames[RootLoggerLevel::Unknown];
    }
    return kLevelNames[level];
}

std::int64_t currentUnixMilliseconds() {
    using namespace std::chrono;
    return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

void TimestampFormatter::assign(std::string& text, std::int64_t unixMilliseconds) {
    const std::int64_t second = floorDivide(unixMilliseconds, 1000);
    if (second != cachedSecond_) {
        cachedSecond_ = second;
        writeSecondText(secondText_, std::chrono::milliseconds(second * 1000));
    }
    const int millisecond = static_cast<int>(unixMilliseconds - second * 1000);
    const char fraction[6] = {'.', static_cast<char>('0' + millisecond / 100), static_cast<char>('0' + millisecond / 10 % 10),
                              static_cast<char>('0' + millisecond % 10), 'Z', '\0'};
    text.assign(secondText_);
    text.append(fraction, 5);
}

std::string formatTimestamp(std::chrono::system_clock::time_point time) {
    TimestampFormatter formatter;
    std::string text;
    formatter.assign(text, std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count());
    return text;
}

std::string currentTimestamp() { return formatTimestamp(std::chrono::system_clock::now()); }

std::string reduceSourceFile(const std::string& path) {
    const std::size_t lastSeparator = path.find_last_of("/\\");
    return lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
}

void assignLogLine(std::string& line, const LogComponents& record) {
    static const std::string kNoTag;
    const std::string& tag = record.logTag == "AppLifeCycle #" ? kNoTag : record.logTag;
    char lineNumber[16];
    const auto [lineNumberEnd, lineNumberError] = std::to_chars(lineNumber, lineNumber + sizeof(lineNumber), record.sourceLine);

    line.clear();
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
    line.append(lineNumber, lineNumberError == std::errc() ? lineNumberEnd : lineNumber);
    line += ' ';
    line += record.functionName;
    line += ':';
    line += tag;
    line += ':';
    const std::size_t messageStart = line.size();
    line += record.messageText;
    if (record.sourceFile == "TME") {
        std::replace(line.begin() + static_cast<std::ptrdiff_t>(messageStart), line.end(), '\n', ' ');
    }
}

std::string formatLogLine(const LogComponents& record) {
    std::string line;
    assignLogLine(line, record);
    return line;
}

}  // namespace ember
