#include "logging/BaseFileLogger.h"

#include "common/StringUtils.h"
#include "logging/LogFileNames.h"
#include "logging/LogFormat.h"
#include "logging/RootLogger.h"
#include "logging/SourceScrambling.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace ember {

namespace {

constexpr std::int64_t kBytesPerSizeUnit = 500000;
constexpr std::size_t kSessionHeaderCharacters = 80003;
constexpr const char* kSessionHeaderTitle = "... Talvo session info header ...";

constexpr std::size_t kStreamBufferSize = 64 * 1024;
constexpr std::uint64_t kReopenIntervalMilliseconds = 1000;
constexpr DWORD kPreviousLogRetryMilliseconds = 100;

// Text mode stores each line feed as CR LF.
std::int64_t bytesOnDisk(const std::string& line) {
    const auto lineFeeds = std::count(line.begin(), line.end(), '\n');
    return static_cast<std::int64_t>(line.size()) + lineFeeds + 2;
}

// Straight to the C stream: a failed write must not leave a stream state behind that silences
// every later report.
void reportOnStandardError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

BaseFileLogger::BaseFileLogger(const std::string& folder, std::uint64_t sizeLimit,
                               std::shared_ptr<IFileUtils> fileUtils, bool bufferWhileUnavailable)
    : fileUtils(std::move(fileUtils)),
      streamBuffer(std::make_unique<char[]>(kStreamBufferSize)),
      bufferWhileUnavailable(bufferWhileUnavailable) {
    if (!folder.empty()) {
        this->fileUtils->mkdir(folder);
        folderPath = folder + this->fileUtils->getPathSeparator();
    }
    maxFileSize = static_cast<std::int64_t>(sizeLimit) * kBytesPerSizeUnit;
}

std::string BaseFileLogger::pathOf(const std::string& name) const { return folderPath + name; }

bool BaseFileLogger::isUnavailable() const { return bufferWhileUnavailable && stream.fail(); }

void BaseFileLogger::startLogging(CaptureStdOut::StdOutConfig stdOutConfig, bool keepLastRun) {
    closed = false;
    stream.close();
    stream.clear();
    std::string previousLogWarning;
    if (keepLastRun) {
        const std::string current = kCurrentLogName;
        const std::string header = kSessionHeaderName;
        const std::string coutCurrent = "cout_current_log.txt";
        const std::string coutPrevious = "cout_prev_log.txt";
        moveFiles(fileUtils, folderPath,
                  {
                      {pathOf(current), pathOf(lastRunName(current))},
                      {pathOf(sliceName(current)), pathOf(lastRunName(sliceName(current)))},
                      {pathOf(header), pathOf(lastRunName(header))},
                      {pathOf(coutCurrent), pathOf("cout_" + lastRunName("current_log.txt"))},
                      {pathOf(coutPrevious), pathOf("cout_" + lastRunName("prev_log.txt"))},
                  });
        if (fileUtils->exists(pathOf(current))) {
            previousLogWarning = keepPreviousLogHeldOpen(pathOf(current), pathOf(lastRunName(current)));
        }
    }
    if (stdOutConfig == CaptureStdOut::StdOutConfig::None) {
        std::cout << "ember::CaptureStdOut::StdOutConfig::None" << '\n';
    }
    openLogFile(pathOf(kCurrentLogName), keepLastRun ? (std::ios::out | std::ios::trunc)
                                                     : (std::ios::out | std::ios::app));
    if (!previousLogWarning.empty()) {
        writeWarningLine(previousLogWarning, __LINE__);
    }
}

void BaseFileLogger::setPreviousLogRetry(int attempts, std::function<void()> waitBeforeRetry) {
    previousLogAttempts = attempts;
    waitBeforePreviousLogRetry = std::move(waitBeforeRetry);
}

// An earlier run that hands over closes its log, but only waits so long for that: the file
// can still be open without delete sharing, so it can be read and written but not moved.
std::string BaseFileLogger::keepPreviousLogHeldOpen(const std::string& current, const std::string& previous) {
    for (int attempt = 1; attempt <= previousLogAttempts; ++attempt) {
        if (waitBeforePreviousLogRetry) {
            waitBeforePreviousLogRetry();
        } else {
            Sleep(kPreviousLogRetryMilliseconds);
        }
        fileUtils->remove(previous);
        if (fileUtils->rename(current, previous)) {
            return "The previous run's log was still open; moved it to " + lastRunName(kCurrentLogName) + " after " +
                   std::to_string(attempt) + (attempt == 1 ? " retry" : " retries");
        }
    }
    // Still open: its lines are copied, and the file is then cut back and written anew.
    bool copied = false;
    {
        std::ifstream source(toWide(current).c_str(), std::ios::in | std::ios::binary);
        std::ofstream target(toWide(previous).c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        if (source && target) {
            target << source.rdbuf();
            target.flush();
            copied = static_cast<bool>(target);
        }
    }
    if (!copied) {
        return "The previous run's log is still open and could not be copied; its lines are lost";
    }
    return "The previous run's log is still open after " + std::to_string(previousLogAttempts) +
           " retries; kept a copy of its lines as " + lastRunName(kCurrentLogName);
}

// Formatted like every other line, and written before any of them.
void BaseFileLogger::writeWarningLine(const std::string& message, int sourceLine) {
    EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
    EMBER_SCRAMBLED_FILE(scrambledFile);
    const LogComponents record = RootLogger::instance().makeComponents(
        message, RootLoggerLevel::Warn, sourceLine, unscrambleSourceString(scrambledFile.bytes, scrambledFile.length),
        unscrambleSourceString(scrambledFunction.bytes, scrambledFunction.length), std::string());
    writeLine(formatLogLine(record));
    flushLog();
}

void BaseFileLogger::openLogFile(const std::string& path, std::ios::openmode mode) {
    // The run-time library opens files shared for reading and writing, so the log can be read
    // while it is written.
    lastOpenAttemptTick = GetTickCount64();
    stream.rdbuf()->pubsetbuf(streamBuffer.get(), static_cast<std::streamsize>(kStreamBufferSize));
    if ((mode & std::ios::trunc) != 0) {
        // Cut back first, then written in append mode: another instance refused while this one
        // runs adds its line at the end, and this one's next line must not overwrite it.
        std::ofstream(toWide(path).c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        mode = (mode & ~std::ios::trunc) | std::ios::app;
    }
    stream.open(toWide(path).c_str(), mode | std::ios::out);
    writtenBytes = 0;
    if (stream.fail()) {
        reportOnStandardError("Failed to open log file at :" + path + "\n");
        if (bufferWhileUnavailable) {
            failedOpenMode = mode;
        }
        return;
    }
    if ((mode & std::ios::app) != 0) {
        stream.seekp(0, std::ios::end);
        writtenBytes = std::max<std::int64_t>(0, static_cast<std::int64_t>(stream.tellp()));
    }
}

// After a failed write or open (disk full, folder gone) the next line tries the file again,
// at most once a second, so the log resumes once the folder is back.
void BaseFileLogger::reopenAfterFailure() {
    if (GetTickCount64() - lastOpenAttemptTick < kReopenIntervalMilliseconds) {
        return;
    }
    stream.close();
    stream.clear();
    openLogFile(pathOf(kCurrentLogName), std::ios::out | std::ios::app);
}

void BaseFileLogger::log(const std::string& line, const LogComponents&) {
    if (closed) {
        return;
    }
    if (isUnavailable()) {
        while (bufferedLines.size() >= maxBufferedLines) {
            bufferedLines.pop_front();
        }
        bufferedLines.push_back(line);
        return;
    }
    writeLine(line);
}

void BaseFileLogger::writeLine(const std::string& line) {
    if (stream.fail() && !bufferWhileUnavailable) {
        reopenAfterFailure();
    }
    const std::int64_t position = stream.fail() ? -1 : writtenBytes;
    if (position > maxFileSize - static_cast<std::int64_t>(line.size())) {
        rotate();
    }
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream.put('\n');
    writtenBytes += bytesOnDisk(line);
    noteFailedWrite();
}

void BaseFileLogger::noteFailedWrite() {
    if (bufferWhileUnavailable && stream.fail() && !failedOpenMode) {
        failedOpenMode = std::ios::out | std::ios::app;
    }
}

void BaseFileLogger::endOfBatch() {
    if (closed || isUnavailable()) {
        return;
    }
    stream.flush();
    noteFailedWrite();
}

void BaseFileLogger::rotate() {
    if (closed || isUnavailable()) {
        return;
    }
    stream.close();
    if (!headerWritten) {
        headerWritten = true;
        writeSessionHeader();
    }
    const std::string current = pathOf(kCurrentLogName);
    const std::string slice = pathOf(sliceName(kCurrentLogName));
    if (fileUtils->exists(slice)) {
        fileUtils->remove(slice);
    }
    const RenameResult renamed = fileUtils->renameWithMessage(current, slice);
    if (!renamed.success) {
        reportOnStandardError("Failed to rename log file. " + renamed.message + "\n");
    }
    openLogFile(current, std::ios::out);
}

void BaseFileLogger::writeSessionHeader() {
    std::ifstream session(toWide(pathOf(kCurrentLogName)).c_str(), std::ios::in);
    std::string beginning(kSessionHeaderCharacters, '\0');
    session.read(beginning.data(), static_cast<std::streamsize>(beginning.size()));
    // Only what was read: a short session must not leave NUL padding in the header.
    beginning.resize(static_cast<std::size_t>(session.gcount()));

    std::ofstream header(toWide(pathOf(kSessionHeaderName)).c_str(), std::ios::out | std::ios::trunc);
    header << kSessionHeaderTitle << "\n\n" << beginning;
}

void BaseFileLogger::clearLogs() {
    if (closed || isUnavailable()) {
        return;
    }
    stream.close();
    for (const char* name : {"last_run_current_log.txt", "last_run_current_log1.txt", "current_log1.txt",
                             "last_run_current_log_header.txt", "current_log_header.txt", "last_run_prev_log.txt",
                             "prev_log.txt", "cout_last_run_current_log.txt", "cout_last_run_prev_log.txt",
                             "cout_current_log.txt", "cout_prev_log.txt"}) {
        fileUtils->remove(pathOf(name));
    }
    openLogFile(pathOf(kCurrentLogName), std::ios::out | std::ios::trunc);
}

void BaseFileLogger::closeLog() {
    if (closed) {
        return;
    }
    closed = true;
    if (isUnavailable()) {
        return;
    }
    stream.flush();
    stream.close();
}

void BaseFileLogger::flushLog() {
    if (closed || isUnavailable()) {
        return;
    }
    stream.flush();
    noteFailedWrite();
}

std::string BaseFileLogger::getLogFilePaths() {
    return pathOf(kCurrentLogName) + ";" + pathOf(sliceName(kCurrentLogName));
}

void BaseFileLogger::retryOpen() {
    if (closed || !bufferWhileUnavailable || !failedOpenMode || !stream.fail()) {
        return;
    }
    // After a failed write the file is still open.
    stream.close();
    stream.clear();
    openLogFile(pathOf(kCurrentLogName), *failedOpenMode);
    if (stream.fail()) {
        return;
    }
    failedOpenMode.reset();
    std::deque<std::string> lines;
    lines.swap(bufferedLines);
    for (const std::string& line : lines) {
        writeLine(line);
    }
}

void BaseFileLogger::moveFiles(const std::shared_ptr<IFileUtils>& files, const std::string&,
                               const PathPairs& moves) {
    for (const auto& [from, to] : moves) {
        files->remove(to);
        files->rename(from, to);
    }
}

std::shared_ptr<BaseFileLogger> createFileLogger(const std::string& folder, std::uint64_t sizeLimit,
                                                 std::shared_ptr<IFileUtils> fileUtils,
                                                 CaptureStdOut::StdOutConfig stdOutConfig, bool keepLastRun,
                                                 bool bufferWhileUnavailable) {
    auto logger = std::make_shared<BaseFileLogger>(folder, sizeLimit, std::move(fileUtils), bufferWhileUnavailable);
    logger->startLogging(stdOutConfig, keepLastRun);
    return logger;
}

}  // namespace ember
