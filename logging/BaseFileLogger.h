#pragma once

// The sink that writes log lines into "current_log.txt" in one folder, cutting it into two
// slices of bounded size and keeping the previous run's files. After registration only the
// logging thread calls it, so it has no lock.

#include "FileUtils/IFileUtils.h"
#include "logging/CaptureStdOut.h"
#include "logging/ILogger.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ember {

class BaseFileLogger : public ILogger {
public:
    using PathPairs = std::vector<std::pair<std::string, std::string>>;

    BaseFileLogger(const std::string& folder, std::uint64_t sizeLimit, std::shared_ptr<IFileUtils> fileUtils,
                   bool bufferWhileUnavailable);
    ~BaseFileLogger() override = default;

    void log(const std::string& line, const LogComponents& record) override;
    // Lines wait in a 64 KiB buffer until the batch they came in has been written.
    void endOfBatch() override;
    virtual void clearLogs();
    // Final until startLogging: lines that come meanwhile are dropped and nothing opens the
    // file, so that another process can take the log over.
    virtual void closeLog();
    virtual void flushLog();
    virtual std::string getLogFilePaths();
    virtual void retryOpen();
    // For each pair in order: remove the target, then rename the source onto it.
    virtual void moveFiles(const std::shared_ptr<IFileUtils>& files, const std::string& folder,
                           const PathPairs& moves);

    void startLogging(CaptureStdOut::StdOutConfig stdOutConfig, bool keepLastRun);

    // How long startLogging waits for an earlier run that still holds "current_log.txt" open
    // before it keeps a copy of that run's lines instead: `attempts` moves, each after
    // `waitBeforeRetry`.
    void setPreviousLogRetry(int attempts, std::function<void()> waitBeforeRetry);

private:
    std::string pathOf(const std::string& name) const;
    void openLogFile(const std::string& path, std::ios::openmode mode);
    void writeLine(const std::string& line);
    void reopenAfterFailure();
    // With bufferWhileUnavailable, a failed write makes the file unavailable like a failed open.
    void noteFailedWrite();
    void rotate();
    // The previous run's log could not be moved: an earlier run still holds it open. Returns
    // the warning that the new log starts with.
    std::string keepPreviousLogHeldOpen(const std::string& current, const std::string& previous);
    void writeWarningLine(const std::string& message, int sourceLine);
    void writeSessionHeader();
    bool isUnavailable() const;

    std::shared_ptr<IFileUtils> fileUtils;
    // Declared before the stream, so that it outlives the stream's final flush.
    std::unique_ptr<char[]> streamBuffer;
    std::ofstream stream;
    bool headerWritten = false;
    bool closed = false;
    std::string folderPath;
    std::int64_t maxFileSize = 0;
    bool bufferWhileUnavailable = false;
    std::optional<std::ios::openmode> failedOpenMode;
    std::size_t maxBufferedLines = 5000;
    std::deque<std::string> bufferedLines;
    // Bytes in "current_log.txt" as written so far, so the size test needs no position query.
    std::int64_t writtenBytes = 0;
    std::uint64_t lastOpenAttemptTick = 0;
    int previousLogAttempts = 50;
    std::function<void()> waitBeforePreviousLogRetry;
};

std::shared_ptr<BaseFileLogger> createFileLogger(const std::string& folder, std::uint64_t sizeLimit,
                                                 std::shared_ptr<IFileUtils> fileUtils,
                                                 CaptureStdOut::StdOutConfig stdOutConfig, bool keepLastRun,
                                                 bool bufferWhileUnavailable);

}  // namespace ember
