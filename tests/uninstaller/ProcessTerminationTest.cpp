#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/ExeUninstall.h"
#include "uninstaller/ProcessTermination.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

struct CallLog {
    std::vector<std::wstring> searchedNames;
    std::vector<DWORD> terminated;
    std::vector<DWORD> sleeps;
};

// Finds a process for the first `timesFound` searches of each name (forever when negative).
ProcessTerminationCalls recordingCalls(CallLog& log, int timesFound) {
    return ProcessTerminationCalls{
        [&log, timesFound](const std::wstring& name) -> DWORD {
            log.searchedNames.push_back(name);
            int sameName = 0;
            for (const auto& searched : log.searchedNames) {
                sameName += searched == name ? 1 : 0;
            }
            return (timesFound < 0 || sameName <= timesFound) ? 4242 : 0;
        },
        [&log](DWORD processId) -> BOOL {
            log.terminated.push_back(processId);
            return TRUE;
        },
        [&log](DWORD milliseconds) { log.sleeps.push_back(milliseconds); }};
}

TEST(StopProcesses, WithNoneRunningEachNameIsLookedUpOnceAndNothingSleeps) {
    CallLog log;
    uninstaller::ExeUninstall(recordingCalls(log, 0)).stopProcesses();
    EXPECT_EQ(log.searchedNames, (std::vector<std::wstring>{L"BrantCollabHost.exe", L"Talvo.exe"}));
    EXPECT_TRUE(log.terminated.empty());
    EXPECT_TRUE(log.sleeps.empty());
}

struct PassesCase {
    int timesFound;
    size_t expectedSearches;
    size_t expectedTerminations;
};

class TerminationPasses : public ::testing::TestWithParam<PassesCase> {};

// A process that comes back is terminated again, up to ten passes, 50 ms apart.
TEST_P(TerminationPasses, FollowAProcessThatComesBack) {
    CallLog log;
    terminateProcessesByName(L"Talvo.exe", 10, 50, recordingCalls(log, GetParam().timesFound));
    EXPECT_EQ(log.searchedNames.size(), GetParam().expectedSearches);
    EXPECT_EQ(log.terminated.size(), GetParam().expectedTerminations);
    EXPECT_EQ(log.sleeps, std::vector<DWORD>(GetParam().expectedTerminations, 50));
}

INSTANTIATE_TEST_SUITE_P(Restarts, TerminationPasses,
                         ::testing::Values(PassesCase{0, 1, 0}, PassesCase{1, 2, 1}, PassesCase{3, 4, 3},
                                           PassesCase{-1, 10, 10}));

TEST(FindProcessIdByName, AnEmptyNameFindsNothing) { EXPECT_EQ(findProcessIdByName(L""), 0u); }

TEST(FindProcessIdByName, MatchesTheImageNameWithoutCase) {
    const std::wstring ownName = toLowerAscii(engine_testing::ownExePath().substr(engine_testing::ownExePath().rfind(L'\\') + 1));
    std::wstring upper = ownName;
    for (auto& unit : upper) {
        unit = static_cast<wchar_t>(towupper(unit));
    }
    EXPECT_NE(findProcessIdByName(upper), 0u);
    EXPECT_EQ(findProcessIdByName(L"no-such-process-" + ownName), 0u);
}

TEST(StopProcesses, TheTwoClientProcessesAreGoneAfterwards) {
    testing_support::TempFolder folder;
    std::vector<engine_testing::ChildProcess> dummies;
    for (const wchar_t* name : {L"BrantCollabHost.exe", L"Talvo.exe"}) {
        const std::wstring copy = folder.child(name);
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), copy.c_str(), FALSE));
        dummies.push_back(engine_testing::startChildRole(copy, L"SleepUntilKilled"));
        ASSERT_TRUE(dummies.back().process) << toNarrow(name);
        ASSERT_TRUE(engine_testing::waitUntil([name] { return findProcessIdByName(name) != 0; }, 20000));
    }

    uninstaller::ExeUninstall().stopProcesses();

    for (const auto& dummy : dummies) {
        ASSERT_TRUE(engine_testing::waitForExit(dummy, 20000));
        EXPECT_EQ(engine_testing::exitCodeOf(dummy), 0u) << "ended by termination, not by its own timeout";
    }
    EXPECT_EQ(findProcessIdByName(L"BrantCollabHost.exe"), 0u);
    EXPECT_EQ(findProcessIdByName(L"Talvo.exe"), 0u);
}

}  // namespace
