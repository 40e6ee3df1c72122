/*
 * Tests process termination on two levels. The first injects recording lambdas through
 * ProcessTerminationCalls, so searches, terminations and sleeps are counted in a CallLog without
 * touching a process. The second copies this test executable under the product's process names,
 * starts the copies inside and outside the product's folders, and checks which of them end. The
 * last test covers the folder list that decides where a process counts as the product's.
 */
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/product/ProductItems.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/removal/ExeUninstall.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written by the lambdas through a reference, so it must outlive the calls built on it.
// searchedNames gets one entry per snapshot, which makes its size the number of passes when a
// single name is searched.
struct CallLog {
    std::vector<std::wstring> searchedNames;
    std::vector<DWORD> ended;
    std::vector<DWORD> passedOver;
    std::vector<DWORD> sleeps;
};

// Each snapshot of a name lists `processIds`, for the first `timesFound` snapshots of that name
// (forever when negative). The processes in `unopenable` are passed over, those in `stuck`
// outlive their termination, the others end.
ProcessTerminationCalls recordingCalls(CallLog& log, int timesFound, std::vector<DWORD> processIds = {4242},
                                       std::vector<DWORD> unopenable = {}, std::vector<DWORD> stuck = {}) {
    return ProcessTerminationCalls{
        [&log, timesFound, processIds](const std::wstring& name) -> std::vector<DWORD> {
            // Logged before counting, so the current search is included: with timesFound 1 the
            // first search counts 1 and finds the processes, the second counts 2 and gets an empty
            // list.
            log.searchedNames.push_back(name);
            int sameName = 0;
            for (const auto& searched : log.searchedNames) {
                sameName += searched == name ? 1 : 0;
            }
            return (timesFound < 0 || sameName <= timesFound) ? processIds : std::vector<DWORD>{};
        },
        [&log, unopenable, stuck](DWORD processId, const std::vector<std::wstring>&) {
            // Looked at before `stuck`, so an id in both lists is passed over.
            for (DWORD passed : unopenable) {
                if (passed == processId) {
                    log.passedOver.push_back(processId);
                    return ProcessEndResult::PassedOver;
                }
            }
            for (DWORD running : stuck) {
                if (running == processId) {
                    return ProcessEndResult::StillRunning;
                }
            }
            log.ended.push_back(processId);
            return ProcessEndResult::Ended;
        },
        [&log](DWORD milliseconds) { log.sleeps.push_back(milliseconds); }};
}

// The recording termination lambda ignores its folder argument, so an empty list restricts nothing
// in the tests that use it.
const std::vector<std::wstring> kNoFolders;

TEST(StopProcesses, WithNoneRunningEachNameIsLookedUpOnceAndNothingSleeps) {
    CallLog log;
    uninstaller::ExeUninstall(profiles::makeCurrentUserProfile(L""), recordingCalls(log, 0)).stopProcesses();
    // The comparison fixes the order of the two names as well as their number; a second pass for
    // either would add an entry.
    EXPECT_EQ(log.searchedNames, (std::vector<std::wstring>{L"BrantCollabHost.exe", L"Talvo.exe"}));
    EXPECT_TRUE(log.ended.empty());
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
    terminateProcessesByName(L"Talvo.exe", kNoFolders, 10, 50, recordingCalls(log, GetParam().timesFound));
    EXPECT_EQ(log.searchedNames.size(), GetParam().expectedSearches);
    EXPECT_EQ(log.ended.size(), GetParam().expectedTerminations);
    // The parentheses pick the count-and-value constructor: 3 terminations expect {50, 50, 50}. A
    // sleep follows each pass that ended something, and none follows the search that found
    // nothing.
    EXPECT_EQ(log.sleeps, std::vector<DWORD>(GetParam().expectedTerminations, 50));
}

// With timesFound 3, searches one to three each find the process, end it and sleep; the fourth
// finds nothing and stops, giving 4 searches and 3 terminations. With -1 the process never stays
// away, so the limit of ten passes ends the loop and no eleventh search is made.
INSTANTIATE_TEST_SUITE_P(Restarts, TerminationPasses,
                         ::testing::Values(PassesCase{0, 1, 0}, PassesCase{1, 2, 1}, PassesCase{3, 4, 3},
                                           PassesCase{-1, 10, 10}));

// `name` becomes the test's suffix through the generator at the instantiation, so it has to be
// unique and made of characters that gtest accepts in a test name.
struct SnapshotCase {
    const char* name;
    std::vector<DWORD> inSnapshot;
    std::vector<DWORD> unopenable;
    std::vector<DWORD> stuck;
    std::vector<DWORD> expectedEnded;
    size_t expectedSearches;
};

class OneSnapshot : public ::testing::TestWithParam<SnapshotCase> {};

// Every match of a snapshot is tried: one that cannot be opened (another session's, an elevated
// one, one outside the product's folders) never hides the user's own. Passes go on only while
// they end something: ones passed over, or that outlive their termination, alone stop them.
TEST_P(OneSnapshot, EndsEveryMatchThatIsOursAndPassesOverTheRest) {
    CallLog log;
    ProcessTerminationCalls calls =
        recordingCalls(log, -1, GetParam().inSnapshot, GetParam().unopenable, GetParam().stuck);
    // A process that ended is gone from the next snapshot; the others are in every one.
    calls.findProcessIds = [&log, allIds = GetParam().inSnapshot](const std::wstring& name) {
        log.searchedNames.push_back(name);
        std::vector<DWORD> listed;
        for (DWORD processId : allIds) {
            if (std::find(log.ended.begin(), log.ended.end(), processId) == log.ended.end()) {
                listed.push_back(processId);
            }
        }
        return listed;
    };
    terminateProcessesByName(L"Talvo.exe", kNoFolders, 10, 50, calls);
    EXPECT_EQ(log.ended, GetParam().expectedEnded);
    EXPECT_EQ(log.searchedNames.size(), GetParam().expectedSearches);
}

// In UnopenableAheadOfOwn the first snapshot {100, 200} passes over 100 and ends 200; the second
// lists {100}, ends nothing and stops the loop, hence 2 searches. OnlyUnopenable and OnlyStuck end
// nothing in their first pass, hence 1.
INSTANTIATE_TEST_SUITE_P(
    Matches, OneSnapshot,
    ::testing::Values(SnapshotCase{"UnopenableAheadOfOwn", {100, 200}, {100}, {}, {200}, 2},
                      SnapshotCase{"SeveralOwn", {100, 200, 300}, {}, {}, {100, 200, 300}, 2},
                      SnapshotCase{"OnlyUnopenable", {100, 200}, {100, 200}, {}, {}, 1},
                      SnapshotCase{"UnopenableBetweenOwn", {100, 200, 300}, {200}, {}, {100, 300}, 2},
                      SnapshotCase{"StuckOwnBesideAnEndedOne", {100, 200}, {}, {100}, {200}, 2},
                      SnapshotCase{"OnlyStuck", {100}, {}, {100}, {}, 1}),
    [](const ::testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

TEST(FindProcessIdByName, AnEmptyNameFindsNothing) {
    EXPECT_EQ(findProcessIdByName(L""), 0u);
    EXPECT_TRUE(findProcessIdsByName(L"").empty());
}

TEST(FindProcessIdByName, MatchesTheImageNameWithoutCase) {
    const std::wstring ownName = toLowerAscii(engine_testing::ownExePath().substr(engine_testing::ownExePath().rfind(L'\\') + 1));
    std::wstring upper = ownName;
    for (auto& unit : upper) {
        unit = static_cast<wchar_t>(towupper(unit));
    }
    EXPECT_NE(findProcessIdByName(upper), 0u);
    // The running image's name is just the tail of this one, so a lookup that compared endings
    // would wrongly find it.
    EXPECT_EQ(findProcessIdByName(L"no-such-process-" + ownName), 0u);
}

class StopRealProcesses : public engine_testing::ScratchUserTest {};

// Copies of this test program stand in for the client: the product's own processes end, a
// Talvo.exe started from outside the product's folders lives on.
TEST_F(StopRealProcesses, TheClientProcessesEndAndATalvoExeFromElsewhereSurvives) {
    struct Planted {
        std::wstring image;
        bool expectedToEnd;
    };
    // The last row shares its beginning with the product folder BrantEmber, so a plain prefix
    // comparison without a path separator would end that process too.
    const std::vector<Planted> planted{{local(L"BrantEmber\\BrantCollabHost.exe"), true},
                                       {local(L"BrantEmber\\Talvo.exe"), true},
                                       {local(L"BrantEmberLauncher\\app-2.0\\Talvo.exe"), true},
                                       {root.child(L"Elsewhere\\Talvo.exe"), false},
                                       {local(L"BrantEmberNeighbour\\Talvo.exe"), false}};
    std::vector<engine_testing::ChildProcess> started;
    for (const Planted& each : planted) {
        testing_support::createFolders(getParentPath(each.image));
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), each.image.c_str(), FALSE));
        started.push_back(engine_testing::startChildRole(each.image, L"SleepUntilKilled"));
        ASSERT_TRUE(started.back().process) << toNarrow(each.image);
    }
    // Four of the five copies are called Talvo.exe. They must show up in the process list first,
    // because stopProcesses finds its targets by name. The comparison is >= since a Talvo.exe not
    // started here may be running as well.
    ASSERT_TRUE(engine_testing::waitUntil([] { return findProcessIdsByName(L"Talvo.exe").size() >= 4; }, 20000));

    uninstaller::ExeUninstall(currentUser()).stopProcesses();

    for (size_t index = 0; index < planted.size(); ++index) {
        if (planted[index].expectedToEnd) {
            ASSERT_TRUE(engine_testing::waitForExit(started[index], 20000)) << toNarrow(planted[index].image);
            EXPECT_EQ(engine_testing::exitCodeOf(started[index]), 0u) << "ended by termination, not by its own timeout";
        } else {
            // A timeout of 0 turns the wait into a query: WAIT_TIMEOUT means that the process has
            // not ended.
            EXPECT_EQ(WaitForSingleObject(started[index].process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
                << toNarrow(planted[index].image);
        }
    }
    const std::vector<std::wstring> names(std::begin(uninstaller::product_items::kClientProcessNames),
                                          std::end(uninstaller::product_items::kClientProcessNames));
    // The search is limited to the client folders, so the two survivors planted elsewhere do not
    // appear in it.
    const std::vector<std::wstring> stillRunning =
        describeRunningProductProcesses(names, getClientFolders(folders.localAppData, L""));
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(stillRunning.empty()) << toNarrow(stillRunning.front());
    // The survivors have to end here, since Windows does not delete the file of a running program
    // and the scratch folders would stay behind.
    for (const auto& child : started) {
        TerminateProcess(child.process.get(), 0);
        engine_testing::waitForExit(child, 20000);
    }
}

// Copies of this test program stand in for a program that handed over to this one and has not
// yet ended. It is waited for only while it runs from the product's folders with its file in
// place, and never ended.
TEST_F(StopRealProcesses, AnotherProgramIsWaitedForOnlyWhileItsFileKeepsAFolder) {
    enum class Meanwhile { Nothing, EndedByTheTest };
    // The last two fields are independent: the wait can report that none is left while the child
    // still runs, as in the rows with a moved file or an outside folder. Those rows carry a limit
    // of 120000, so the answer is meant to come from the conditions and not from the time running
    // out; the 300 row is the one that uses up its limit.
    struct Case {
        const char* name;
        const wchar_t* image;  // below the local application-data folder, or "Elsewhere\\..." below the root
        bool fileMovedAway;
        DWORD limitMs;
        Meanwhile meanwhile;
        bool expectedNoneLeft;
        bool expectedRunningAfter;
    };
    const Case cases[] = {
        {"in place, ends while waited for", L"BrantEmber\\TalvoUninstaller.exe", false, 120000,
         Meanwhile::EndedByTheTest, true, false},
        {"in place, outlives the limit", L"BrantEmber\\TalvoUninstaller.exe", false, 300, Meanwhile::Nothing, false,
         true},
        {"file moved out of the folder", L"BrantEmber\\TalvoUninstaller.exe", true, 120000, Meanwhile::Nothing, true,
         true},
        {"outside the product's folders", L"Elsewhere\\TalvoUninstaller.exe", false, 120000, Meanwhile::Nothing, true,
         true},
    };
    const std::vector<std::wstring> clientFolders = getClientFolders(folders.localAppData, L"");
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::wstring relative = testCase.image;
        // rfind with position 0 tests for a prefix, because it can match at the very start only.
        const std::wstring image = relative.rfind(L"Elsewhere", 0) == 0 ? root.child(relative) : local(relative);
        testing_support::createFolders(getParentPath(image));
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), image.c_str(), FALSE));
        engine_testing::ChildProcess child = engine_testing::startChildRole(image, L"SleepUntilKilled");
        ASSERT_TRUE(child.process);
        const std::wstring aside = root.child(L"aside.exe");
        if (testCase.fileMovedAway) {
            // Windows lets the file of a running program be renamed within its volume, so the
            // child keeps running while its original path becomes empty.
            ASSERT_TRUE(MoveFileExW(image.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
        }
        std::thread ender;
        if (testCase.meanwhile == Meanwhile::EndedByTheTest) {
            // The delay lets the wait begin while the child is still alive. The thread refers to
            // the loop's `child`, so it must be joined before that iteration ends.
            ender = std::thread([&child] {
                Sleep(500);
                TerminateProcess(child.process.get(), 0);
            });
        }

        EXPECT_EQ(waitForOthersHoldingTheirFiles(L"TalvoUninstaller.exe", clientFolders, testCase.limitMs),
                  testCase.expectedNoneLeft);
        EXPECT_EQ(WaitForSingleObject(child.process.get(), 0) == WAIT_TIMEOUT, testCase.expectedRunningAfter);

        // In the other cases no thread was started and join would throw; destroying a thread that
        // is still joinable would end the whole test program.
        if (ender.joinable()) {
            ender.join();
        }
        // The child must be gone before its file can be deleted, and the next case may copy to the
        // same path, which fails while a program runs from it.
        TerminateProcess(child.process.get(), 0);
        engine_testing::waitForExit(child, 20000);
        DeleteFileW(image.c_str());
        DeleteFileW(aside.c_str());
    }
}

TEST(ClientFolders, TheInstallFolderCountsUnlessItIsARoot) {
    const std::wstring local = L"C:\\u\\Local";
    // Five folders come from the local application-data path alone; an accepted install folder is
    // added as the last entry, without its trailing backslash.
    EXPECT_EQ(getClientFolders(local, L"").size(), 5u);
    EXPECT_EQ(getClientFolders(local, L"C:\\Apps\\Talvo\\").back(), L"C:\\Apps\\Talvo");
    EXPECT_EQ(getClientFolders(local, L"\\\\server\\share\\Talvo").back(), L"\\\\server\\share\\Talvo");
    for (const wchar_t* root : {L"C:\\", L"C:", L"\\\\server\\share\\", L"\\\\server", L"Talvo", L"\\Talvo"}) {
        EXPECT_EQ(getClientFolders(local, root).size(), 5u) << toNarrow(root);
    }
}

}  // namespace
