// The roles that copies of this test program play when a test starts them as child
// processes (dummy client processes, a program running from its install folder, a newer copy).
// Outside such a child they are skipped.

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/LogFormat.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/EngineTestHelpers.h"
#include "uninstaller/handover/NewerCopyHandOver.h"
#include "uninstaller/handover/ProductVersion.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/removal/ExeUninstall.h"
#include "uninstaller/removal/SelfRemoval.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine_testing::environmentValue;
using engine_testing::isChildProcess;

constexpr DWORD kLongestDummyLifeMs = 60000;
constexpr DWORD kDummyTimedOutExitCode = 3;

void appendReport(const std::wstring& line) {
    const std::optional<std::wstring> report = environmentValue(L"TALVO_ENGINE_REPORT");
    if (!report) {
        return;
    }
    std::ofstream file(report->c_str(), std::ios::binary | std::ios::app);
    file << toNarrow(line) << "\n";
}

std::wstring currentFolder() {
    std::vector<wchar_t> buffer(32768, L'\0');
    GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return buffer.data();
}

class ReportingObserver : public uninstaller::IUninstallCallback {
public:
    void onProgress(int percent) override { appendReport(L"progress " + std::to_wstring(percent)); }
    void onSelfRemovalRequired() override {
        appendReport(L"selfRemoval");
        selfRemovalRequested = true;
    }
    bool selfRemovalRequested = false;
};

// What an attacker who can write the update folder would try between the checks and the
// start: replace the checked file, and move the whole folder away for a new one that holds
// `replacement` under the same name.
void trySwappingTheCheckedCopy(const std::wstring& replacement) {
    const std::wstring updateFolder = getUpdateFolder(profiles::makeCurrentUserProfile(L""));
    const std::wstring candidate = updateFolder + L"\\" + getFileName(getModulePath());
    const bool replaced = MoveFileExW(replacement.c_str(), candidate.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    appendReport(replaced ? L"swap file done" : L"swap file refused");
    const bool movedAway = MoveFileExW(updateFolder.c_str(), (updateFolder + L".old").c_str(), 0) != 0;
    const bool planted = movedAway && CreateDirectoryW(updateFolder.c_str(), nullptr) &&
                         CopyFileW(replacement.c_str(), candidate.c_str(), FALSE);
    appendReport(planted ? L"swap folder done" : L"swap folder refused");
}

}  // namespace

TEST(EngineChild, SleepUntilKilled) {
    if (!isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    Sleep(kLongestDummyLifeMs);
    ExitProcess(kDummyTimedOutExitCode);
}

TEST(EngineChild, UninstallFromOwnFolder) {
    if (!isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    ASSERT_TRUE(engine_testing::overrideCurrentUserFromEnvironment());
    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
    auto observer = std::make_shared<ReportingObserver>();
    auto procedure = std::make_shared<uninstaller::ExeUninstall>(user);
    procedure->addObserver(observer);
    procedure->uninstall(uninstaller::UninstallThreadParams{});
    std::wstring ownFolderEntries;
    for (const auto& name : engine_testing::folderEntries(getParentPath(getModulePath()))) {
        ownFolderEntries += L" " + name;
    }
    appendReport(L"ownFolderHolds" + ownFolderEntries);
    appendReport(L"folderBefore " + currentFolder());
    const std::wstring decoy = environmentValue(L"TALVO_ENGINE_DECOY").value_or(L"");
    if (!decoy.empty()) {
        CreateDirectoryW(decoy.c_str(), nullptr);
    }
    if (observer->selfRemovalRequested) {
        appendReport(removeOwnFolder(user) ? L"ownFolderGone" : L"ownFolderKept");
    }
    appendReport(L"folderAfter " + currentFolder());
    appendReport(L"done");
}

TEST(EngineChild, HandOver) {
    if (!isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    ASSERT_TRUE(engine_testing::overrideCurrentUserFromEnvironment());
    CommandLine commandLine;
    commandLine.rawCommandLine = environmentValue(L"TALVO_ENGINE_RAW_COMMAND_LINE").value_or(L"");
    auto logger = std::make_shared<testing_support::CapturingLogger>();
    ember::addLogger(logger, "");
    HandOverOptions options;
    const std::optional<std::wstring> swapWith = environmentValue(L"TALVO_ENGINE_SWAP_WITH");
    if (swapWith) {
        options.beforeStart = [&swapWith] { trySwappingTheCheckedCopy(*swapWith); };
    }
    const std::optional<std::wstring> waitLimit = environmentValue(L"TALVO_ENGINE_WAIT_LIMIT_MS");
    int copyExitCode = -1;
    if (waitLimit) {
        options.waitLimit = std::chrono::milliseconds(std::stoi(*waitLimit));
    }
    const HandOverResult result = handOverToNewerCopy(commandLine, profiles::makeCurrentUserProfile(L""),
                                                      waitLimit ? &copyExitCode : nullptr, options);
    appendReport(L"result " + std::to_wstring(static_cast<int>(result)));
    if (waitLimit) {
        appendReport(L"exit " + std::to_wstring(copyExitCode));
    }
    ember::drainLogQueue(std::chrono::seconds(10));
    for (const ember::LogComponents& record : logger->records()) {
        if (record.levelName == ember::levelName(ember::RootLoggerLevel::Warn)) {
            appendReport(L"warn " + toWide(record.messageText));
        }
    }
}

TEST(EngineChild, RecordStart) {
    if (!isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    const std::optional<std::wstring> record = environmentValue(L"TALVO_ENGINE_START_RECORD");
    ASSERT_TRUE(record.has_value());
    std::ofstream file(record->c_str(), std::ios::binary | std::ios::trunc);
    file << toNarrow(GetCommandLineW()) << "\n"
         << toNarrow(currentFolder()) << "\n"
         << getFileProductVersion(getModulePath()) << "\n";
    // What this copy finds of the program that started it, at the path it started from.
    const std::optional<std::wstring> starter = environmentValue(L"TALVO_ENGINE_STARTER_FILE");
    if (starter) {
        file << (GetFileAttributesW(starter->c_str()) != INVALID_FILE_ATTRIBUTES ? "starter in place" : "starter moved")
             << "\n";
    }
}

// Used by the hand-over driver: "path|major.minor.build.revision" entries separated by ';'.
TEST(EngineChild, StampVersions) {
    if (!isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    std::wistringstream entries(environmentValue(L"TALVO_ENGINE_STAMP").value_or(L""));
    std::wstring entry;
    while (std::getline(entries, entry, L';')) {
        const size_t bar = entry.find(L'|');
        ASSERT_NE(bar, std::wstring::npos) << toNarrow(entry);
        unsigned parts[4] = {0, 0, 0, 0};
        ASSERT_EQ(swscanf(entry.c_str() + bar + 1, L"%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
        EXPECT_TRUE(engine_testing::stampProductVersion(entry.substr(0, bar), static_cast<WORD>(parts[0]),
                                                        static_cast<WORD>(parts[1]), static_cast<WORD>(parts[2]),
                                                        static_cast<WORD>(parts[3])))
            << toNarrow(entry);
    }
}
