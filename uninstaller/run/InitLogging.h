#pragma once

#include <chrono>
#include <string>

// Creates the log folder under the temporary folder and registers the file logger with the
// root logger. Without a log folder the run goes on with no file logger.
void initLogging();

// Lets the logging thread write every record queued so far, waiting at most `timeout`, then
// flushes the log file. Call it last, just before the process ends.
void flushLogsAtExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

// Writes every record queued so far and closes the log file, so that a copy of this program
// started next can take the log over; records logged after this are not written.
void closeLogFile(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

// The log folder, "%TEMP%\TalvoUninstaller", and the file every run writes in it; empty without a
// temporary folder.
std::wstring getLogFolderPath();
std::wstring getLogFilePath();
