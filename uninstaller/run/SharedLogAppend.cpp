/*
 * Formats a batch of messages in memory and appends it to the log file directly, without the
 * logging thread or its queue. Failures are silent: with no log path or no file handle the
 * messages are dropped.
 */
#include "uninstaller/run/SharedLogAppend.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/LogFormat.h"
#include "uninstaller/run/InitLogging.h"

#include <windows.h>

#include <cstdio>

void appendLinesToSharedLog(ember::RootLoggerLevel::Level level, const std::vector<std::string>& messages,
                            int sourceLine, const std::string& sourceFile, const std::string& functionName) {
    const std::wstring path = getLogFilePath();
    if (path.empty()) {
        return;
    }
    // The result is not needed: the call also fails when the folder already exists, and if the
    // folder is really absent, opening the file fails next.
    CreateDirectoryW(getLogFolderPath().c_str(), nullptr);
    // Appending only: every write lands at the end, whatever the writing instance does meanwhile.
    common::UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return;
    }
    ember::LogComponents record;
    record.levelName = ember::levelName(level);
    record.processId = std::to_string(GetCurrentProcessId());
    // Large enough for "0x", eight hex digits and the terminator, 11 characters; thread 4660
    // becomes "0x1234".
    char threadId[16] = {};
    snprintf(threadId, sizeof(threadId), "0x%lx", GetCurrentThreadId());
    record.threadId = threadId;
    record.sourceFile = ember::reduceSourceFile(sourceFile);
    record.functionName = functionName;
    record.sourceLine = sourceLine;
    std::string text;
    for (const std::string& message : messages) {
        // Only time and text change per message; the other fields are shared by the batch.
        record.timestamp = ember::currentTimestamp();
        record.messageText = message;
        text += ember::formatLogLine(record) + "\r\n";
    }
    // Never read, but WriteFile requires it when no OVERLAPPED is passed.
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
