#include "uninstaller/run/InitLogging.h"

#include "FileUtils/FileUtils.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/BaseFileLogger.h"
#include "logging/LogFileNames.h"
#include "logging/RootLogger.h"

#include <windows.h>

#include <memory>

namespace {

constexpr std::uint64_t kLogSizeLimit = 100;

// The file logger, kept so that the end of the process can flush it on the logging thread.
std::weak_ptr<ember::BaseFileLogger>& registeredFileLogger() {
    static std::weak_ptr<ember::BaseFileLogger> logger;
    return logger;
}

}  // namespace

void initLogging() {
    // Without a temporary folder the folder text would start at the root of the drive.
    const std::string temporaryFolder = toNarrow(getTempPath());
    if (temporaryFolder.empty()) {
        return;
    }
    auto fileUtils = std::make_shared<FileUtils>();
    // The temporary path already ends in a backslash, so the folder text holds two; the file
    // system reads them as one.
    const std::string logFolder = temporaryFolder + fileUtils->getPathSeparator() + "TalvoUninstaller";
    if (!fileUtils->mkdirIfNotExists(logFolder)) {
        return;
    }
    std::shared_ptr<ember::BaseFileLogger> fileLogger = ember::createFileLogger(
        logFolder, kLogSizeLimit, fileUtils, ember::CaptureStdOut::StdOutConfig::Keep, true, false);
    registeredFileLogger() = fileLogger;
    ember::addLogger(fileLogger, logFolder);
}

std::wstring getLogFolderPath() {
    const std::wstring temporaryFolder = getTempPath();
    return temporaryFolder.empty() ? std::wstring() : ensureTrailingBackslash(temporaryFolder) + L"TalvoUninstaller";
}

std::wstring getLogFilePath() {
    const std::wstring folder = getLogFolderPath();
    return folder.empty() ? std::wstring() : folder + L"\\" + toWide(ember::kCurrentLogName);
}

void flushLogsAtExit(std::chrono::milliseconds timeout) {
    std::weak_ptr<ember::BaseFileLogger> fileLogger = registeredFileLogger();
    ember::drainLogQueue(timeout, [fileLogger] {
        if (auto logger = fileLogger.lock()) {
            logger->flushLog();
        }
    });
}

void closeLogFile(std::chrono::milliseconds timeout) {
    std::weak_ptr<ember::BaseFileLogger> fileLogger = registeredFileLogger();
    ember::drainLogQueue(timeout, [fileLogger] {
        if (auto logger = fileLogger.lock()) {
            logger->closeLog();
        }
    });
}
