// The start-up and the end of logging as the program does them, each run in a child process
// of this test program so that the process-wide logger starts fresh and really ends.

#include "uninstaller/run/InitLogging.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

constexpr int kWriterThreads = 4;
constexpr int kRecordsPerThread = 10000;
constexpr const wchar_t* kChildSwitch = L"TALVO_LOG_CHILD";

std::wstring ownExePath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return path;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[32768] = {};
        const DWORD length = GetEnvironmentVariableW(name, old, static_cast<DWORD>(std::size(old)));
        hadValue_ = length > 0 && length < std::size(old);
        oldValue_.assign(old, hadValue_ ? length : 0);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironmentVariable() { SetEnvironmentVariableW(name_, hadValue_ ? oldValue_.c_str() : nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const wchar_t* name_;
    std::wstring oldValue_;
    bool hadValue_ = false;
};

// Runs one disabled test of this program in a child whose temporary folder is `tempFolder`.
DWORD runChild(const std::wstring& testName, const std::wstring& tempFolder) {
    ScopedEnvironmentVariable tmp(L"TMP", tempFolder);
    ScopedEnvironmentVariable temp(L"TEMP", tempFolder);
    ScopedEnvironmentVariable childSwitch(kChildSwitch, L"1");
    std::wstring commandLine = L"\"" + ownExePath() + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + testName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    if (!started) {
        return 0xFFFFFFFF;
    }
    common::UniqueHandle processHandle(process.hProcess);
    common::UniqueHandle threadHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return 0xFFFFFFFE;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return exitCode;
}

bool isChild() { return GetEnvironmentVariableW(kChildSwitch, nullptr, 0) != 0; }

std::vector<std::string> fileLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::istringstream text(testing_support::readTextFile(path));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Child: logs as the program does, from four threads, and ends the way the program ends.
TEST(LogAtExitChild, DISABLED_WriteFromFourThreadsThenExit) {
    if (!isChild()) {
        GTEST_SKIP();
    }
    initLogging();
    LOG_ERROR("right after registration");
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kWriterThreads; ++thread) {
        writers.emplace_back([thread] {
            for (int record = 0; record < kRecordsPerThread; ++record) {
                LOG_INFO("record " << thread << " " << record);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    LOG_DEBUG("last record");
    flushLogsAtExit();
    std::exit(0);
}

class LogAtExitTest : public testing::Test {
protected:
    std::wstring logFile(const wchar_t* name) const { return folder.child(L"TalvoUninstaller\\") + name; }

    testing_support::TempFolder folder;
};

TEST_F(LogAtExitTest, EveryRecordOfEveryThreadIsInTheFileInOrderWhenTheProcessEnds) {
    ASSERT_EQ(runChild(L"LogAtExitChild.DISABLED_WriteFromFourThreadsThenExit", folder.path()), 0u);

    const std::vector<std::string> lines = fileLines(logFile(L"current_log.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("::right after registration"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("::last record"), std::string::npos) << lines.back();

    std::vector<int> nextRecord(kWriterThreads, 0);
    int recordLines = 0;
    for (const std::string& line : lines) {
        const std::size_t position = line.find("::record ");
        if (position == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(position + 9));
        int thread = -1;
        int record = -1;
        fields >> thread >> record;
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kWriterThreads);
        ASSERT_EQ(record, nextRecord[thread]) << "thread " << thread;
        ++nextRecord[thread];
        ++recordLines;
    }
    EXPECT_EQ(recordLines, kWriterThreads * kRecordsPerThread);
}

TEST_F(LogAtExitTest, LogFolderIsUnderTheTemporaryFolderAndTheNextRunKeepsThisOne) {
    ASSERT_EQ(runChild(L"LogAtExitChild.DISABLED_WriteFromFourThreadsThenExit", folder.path()), 0u);
    const std::string firstRun = testing_support::readTextFile(logFile(L"current_log.txt"));
    ASSERT_FALSE(firstRun.empty());
    ASSERT_EQ(runChild(L"LogAtExitChild.DISABLED_WriteFromFourThreadsThenExit", folder.path()), 0u);
    EXPECT_EQ(testing_support::readTextFile(logFile(L"last_run_current_log.txt")), firstRun);
    EXPECT_NE(testing_support::readTextFile(logFile(L"current_log.txt")), firstRun);
}

TEST_F(LogAtExitTest, WithoutALogFolderTheRunGoesOnAndEndsNormally) {
    // The temporary folder's parent is missing, so the log folder cannot be made.
    const std::wstring missingTemp = folder.child(L"missing\\temp\\");
    ASSERT_EQ(runChild(L"LogAtExitChild.DISABLED_WriteFromFourThreadsThenExit", missingTemp), 0u);
    EXPECT_FALSE(testing_support::pathExists(folder.child(L"missing")));
}

}  // namespace
