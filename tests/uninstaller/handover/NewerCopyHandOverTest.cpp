/*
 * Checks when the program hands its run over to a newer copy of itself in the user's update
 * folder. Each test lays out a scratch user, copies prepared builds of this test program into
 * place and starts one as a child in the HandOver role, steered through environment variables. The
 * child writes its result to a report file, and a copy that runs in the RecordStart role writes a
 * start record. The tests compare these two files, and skip themselves when the prepared builds
 * are not there.
 */
#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "uninstaller/handover/NewerCopyHandOver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

namespace {

using testing_support::pathExists;
using testing_support::readTextFile;

// Made by newer_copy_hand_over_test.sh: copies of this test program with version stamps,
// signed with certificates of two publishers made at run time.
std::optional<std::wstring> signedCopiesFolder() {
    // The variable holds a Unix path, which the Windows file calls below could not use as it
    // stands. When it is not set, the empty result makes the tests skip.
    const std::optional<std::wstring> folder = engine_testing::environmentValue(L"TALVO_ENGINE_SIGNED_DIR");
    if (!folder) {
        return std::nullopt;
    }
    return testing_support::windowsPathFromUnix(toNarrow(*folder));
}

// A scratch user with the product's update folder and an install folder of its own.
struct HandOverWorld {
    HandOverWorld() {
        // Runs after all members are initialised. The scratch hive takes the current user's place
        // first, so that the redirection that follows is made for the scratch user.
        hive.overrideCurrentUser();
        engine_testing::redirectShellFolders(folders);
        testing_support::createFolders(updateFolder);
        testing_support::createFolders(installFolder);
    }
    // Members are initialised in the order they are declared, and the later ones build on the
    // earlier: folders needs root, and updateFolder needs folders. Keep this order.
    testing_support::TempFolder root;
    engine_testing::ScratchUserHive hive;
    const engine_testing::UserFolders folders = engine_testing::createUserFolders(root.child(L"user"));
    const std::wstring updateFolder = folders.localAppData + L"\\BrantEmberLauncher";
    const std::wstring installFolder = root.child(L"Install");
};

// Where the running program lies. In UpdateFolder it is itself the file a newer copy would be
// looked for at, and UpdateFolderOtherCase starts that same file through a path that differs only
// in letter case; neither may hand over to itself.
enum class OwnPlace { InstallFolder, UpdateFolder, UpdateFolderOtherCase };

// One row of the table at the end. The defaults let a row stop after the expected result. A
// refusal text can also go with Started, as in QuietWaitEndsAtItsLimit, where the copy did start
// but was ended at the limit.
struct HandOverCase {
    const char* name;
    const wchar_t* ownFile;        // in the signed-copies folder
    const wchar_t* candidateFile;  // nullptr: no copy in the update folder
    OwnPlace ownPlace;
    HandOverResult expected;
    const char* refusal = nullptr;  // the reason the Warn line gives for a refused copy
    int waitLimitMs = 0;            // a quiet run's wait for the copy; 0: the interactive start
    const char* copyRole = "RecordStart";
    const char* waitReport = nullptr;  // the report's line after the result, when waiting
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages, where
// it would otherwise print the raw bytes of the struct.
void PrintTo(const HandOverCase& handOverCase, std::ostream* stream) { *stream << handOverCase.name; }

// Quotes, a blank inside them, a percent sign and an ampersand: text that would change if the
// command line were split and quoted again, or passed through a shell.
const char* const kRawCommandLineTail = " --gtest_color=no \"two words\" 50% &x";

// The copies are this test program, so a filter picks what a started copy does. RecordStart gives
// --gtest_filter=EngineChild.RecordStart followed by the tail, which brings its own leading blank.
std::wstring rawCommandLineFor(const char* role) {
    return toWide(std::string("--gtest_filter=EngineChild.") + role + kRawCommandLineTail);
}

class NewerCopyHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(NewerCopyHandOver, StartsOnlyATrustedNewerCopyOfTheSamePublisher) {
    const std::optional<std::wstring> copies = signedCopiesFolder();
    if (!copies) {
        GTEST_SKIP() << "needs the signed copies that newer_copy_hand_over_test.sh makes";
    }
    const HandOverCase& testCase = GetParam();
    HandOverWorld world;
    const std::wstring& updateFolder = world.updateFolder;
    const std::wstring& installFolder = world.installFolder;

    std::wstring ownPath = installFolder + L"\\TalvoUninstaller.exe";
    std::wstring startPath = ownPath;
    if (testCase.ownPlace != OwnPlace::InstallFolder) {
        ownPath = updateFolder + L"\\TalvoUninstaller.exe";
        // The file is written under ownPath in both cases. Only the path it is started by differs,
        // and Windows normally resolves both to the same file.
        startPath = testCase.ownPlace == OwnPlace::UpdateFolder
                        ? ownPath
                        : world.folders.localAppData + L"\\brantemberlauncher\\TALVOUNINSTALLER.EXE";
    }
    ASSERT_TRUE(CopyFileW((*copies + L"\\" + testCase.ownFile).c_str(), ownPath.c_str(), FALSE));
    // Rows that run from the update folder name no candidate: CopyFileW may overwrite here, so a
    // candidate would replace the program under test.
    if (testCase.candidateFile != nullptr) {
        ASSERT_TRUE(CopyFileW((*copies + L"\\" + testCase.candidateFile).c_str(),
                              (updateFolder + L"\\TalvoUninstaller.exe").c_str(), FALSE));
    }

    const std::wstring report = world.root.child(L"report.txt");
    const std::wstring startRecord = world.root.child(L"started.txt");
    // These have to be set before the child starts, since a process gets its environment at
    // creation. The copy started by the child needs them too, for example to know where its start
    // record goes.
    engine_testing::ScopedEnvironmentVariable hivePath(L"TALVO_ENGINE_USER_HIVE", world.hive.path());
    engine_testing::ScopedEnvironmentVariable reportPath(L"TALVO_ENGINE_REPORT", report);
    engine_testing::ScopedEnvironmentVariable recordPath(L"TALVO_ENGINE_START_RECORD", startRecord);
    const std::wstring rawCommandLine = rawCommandLineFor(testCase.copyRole);
    engine_testing::ScopedEnvironmentVariable raw(L"TALVO_ENGINE_RAW_COMMAND_LINE", rawCommandLine);
    engine_testing::ScopedEnvironmentVariable starter(L"TALVO_ENGINE_STARTER_FILE", ownPath);
    // Declared outside the if, so that the variable is still set when the child starts. It stays
    // unset for the interactive cases, whose limit is 0.
    std::optional<engine_testing::ScopedEnvironmentVariable> waitLimit;
    if (testCase.waitLimitMs > 0) {
        waitLimit.emplace(L"TALVO_ENGINE_WAIT_LIMIT_MS", std::to_wstring(testCase.waitLimitMs));
    }
    engine_testing::ChildProcess child = engine_testing::startChildRole(startPath, L"HandOver", world.root.path());
    ASSERT_TRUE(child.process);
    // The 60 s here are less than the 120 s limit of QuietWaitsForTheCopysExitCode, so a child
    // that sat out that limit, and did not return when its copy ended, would fail here.
    ASSERT_TRUE(engine_testing::waitForExit(child, 60000));

    // The whole report is compared, so an extra line fails as well. QuietWaitEndsAtItsLimit
    // expects the result number, then exit 1603, then the warning that the copy was still running
    // after 2 s, followed by the copy's path.
    std::string expectedReport = "result " + std::to_string(static_cast<int>(testCase.expected)) + "\n";
    if (testCase.waitReport != nullptr) {
        expectedReport += testCase.waitReport + std::string("\n");
    }
    if (testCase.refusal != nullptr) {
        expectedReport += std::string("warn ") + testCase.refusal + ": " + toNarrow(updateFolder) +
                          "\\TalvoUninstaller.exe\n";
    }
    EXPECT_EQ(readTextFile(report), expectedReport);
    if (testCase.expected == HandOverResult::Started && std::string(testCase.copyRole) == "RecordStart") {
        // Started only means that the copy's process exists; it writes its record in its own time.
        // Four line breaks show that all four lines read below are complete, where the mere
        // existence of the file would not.
        ASSERT_TRUE(engine_testing::waitUntil(
            [&] {
                const std::string text = readTextFile(startRecord);
                return std::count(text.begin(), text.end(), '\n') >= 4;
            },
            60000));
        std::istringstream record(readTextFile(startRecord));
        std::string commandLine;
        std::string workingFolder;
        std::string version;
        std::string starterFile;
        std::getline(record, commandLine);
        std::getline(record, workingFolder);
        std::getline(record, version);
        std::getline(record, starterFile);
        // The copy's wWinMain receives exactly our text: the quoted path, one blank, the text.
        EXPECT_EQ(commandLine, "\"" + toNarrow(updateFolder) + "\\TalvoUninstaller.exe\" " + toNarrow(rawCommandLine));
        EXPECT_EQ(toLowerAscii(workingFolder), toLowerAscii(toNarrow(updateFolder)));
        // The program's file stays where it is, for the copy to leave in place.
        EXPECT_EQ(starterFile, "starter in place");
    }
    if (testCase.expected == HandOverResult::Started && testCase.waitLimitMs > 0) {
        // The copy kept the program's folder, and the program's file in it.
        EXPECT_TRUE(pathExists(ownPath));
    } else if (testCase.expected != HandOverResult::Started) {
        // RecordStart would have made this file, so its absence shows that the copy never got to
        // run.
        EXPECT_FALSE(pathExists(startRecord));
    }
}

// The rows change one thing at a time against SamePublisherNewer. Without a signature of its own
// the program has no publisher to compare, so even a well signed copy is refused. Error 193 is the
// system's code for a file that is not a valid program: that copy passes the checks and fails only
// at the start, hence NotStarted and not Refused. An equal version does not count as newer. The
// lambda turns each row's name into the test's name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewerCopyHandOver,
    ::testing::Values(
        HandOverCase{"SamePublisherNewer", L"own-A.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Started},
        HandOverCase{"UnsignedNewer", L"own-A.exe", L"newer-unsigned.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "Newer copy not started (not signed)"},
        HandOverCase{"TamperedNewer", L"own-A.exe", L"newer-A-tampered.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "Newer copy not started (signature not trusted)"},
        HandOverCase{"OtherPublisherNewer", L"own-A.exe", L"newer-B.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "Newer copy not started (another publisher)"},
        HandOverCase{"UnsignedOwnProgram", L"own-unsigned.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "Newer copy not started (this program not signed)"},
        HandOverCase{"UnstartableNewer", L"own-A.exe", L"newer-A-unstartable.exe", OwnPlace::InstallFolder,
                     HandOverResult::NotStarted, "Newer copy not started (cannot be started, error 193)"},
        HandOverCase{"QuietWaitsForTheCopysExitCode", L"own-A.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Started, nullptr, 120000, "RecordStart", "exit 0"},
        HandOverCase{"QuietWaitEndsAtItsLimit", L"own-A.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Started, "Newer copy still running after 2 s, ended", 2000, "SleepUntilKilled",
                     "exit 1603"},
        HandOverCase{"SameVersion", L"own-A.exe", L"same-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::NoNewerCopy},
        HandOverCase{"LowerVersion", L"own-A.exe", L"lower-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::NoNewerCopy},
        HandOverCase{"NoCopy", L"own-A.exe", nullptr, OwnPlace::InstallFolder, HandOverResult::NoNewerCopy},
        HandOverCase{"RunFromUpdateFolder", L"newer-A.exe", nullptr, OwnPlace::UpdateFolder,
                     HandOverResult::NoNewerCopy},
        HandOverCase{"CaseOnlyDifference", L"newer-A.exe", nullptr, OwnPlace::UpdateFolderOtherCase,
                     HandOverResult::NoNewerCopy}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Between the checks and the start, the checked newer copy is replaced by an unsigned file of
// another version, first in place, then by moving its whole folder away for a new one. Whatever
// the system lets through, the unsigned file never runs: the checked file starts, or nothing.
TEST(NewerCopyHandOverSwap, AFileSwappedAfterTheChecksIsNeverStarted) {
    const std::optional<std::wstring> copies = signedCopiesFolder();
    if (!copies) {
        GTEST_SKIP() << "needs the signed copies that newer_copy_hand_over_test.sh makes";
    }
    HandOverWorld world;
    const std::wstring& updateFolder = world.updateFolder;
    const std::wstring& installFolder = world.installFolder;
    const std::wstring ownPath = installFolder + L"\\TalvoUninstaller.exe";
    ASSERT_TRUE(CopyFileW((*copies + L"\\own-A.exe").c_str(), ownPath.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((*copies + L"\\newer-A.exe").c_str(), (updateFolder + L"\\TalvoUninstaller.exe").c_str(), FALSE));
    const std::wstring replacement = world.root.child(L"replacement.exe");
    ASSERT_TRUE(CopyFileW((*copies + L"\\swap-unsigned.exe").c_str(), replacement.c_str(), FALSE));

    const std::wstring report = world.root.child(L"report.txt");
    const std::wstring startRecord = world.root.child(L"started.txt");
    engine_testing::ScopedEnvironmentVariable hivePath(L"TALVO_ENGINE_USER_HIVE", world.hive.path());
    engine_testing::ScopedEnvironmentVariable reportPath(L"TALVO_ENGINE_REPORT", report);
    engine_testing::ScopedEnvironmentVariable recordPath(L"TALVO_ENGINE_START_RECORD", startRecord);
    engine_testing::ScopedEnvironmentVariable raw(L"TALVO_ENGINE_RAW_COMMAND_LINE", rawCommandLineFor("RecordStart"));
    // Tells the child which file to put in the checked copy's place between the checks and the
    // start.
    engine_testing::ScopedEnvironmentVariable swap(L"TALVO_ENGINE_SWAP_WITH", replacement);
    engine_testing::ChildProcess child = engine_testing::startChildRole(ownPath, L"HandOver", world.root.path());
    ASSERT_TRUE(child.process);
    ASSERT_TRUE(engine_testing::waitForExit(child, 60000));

    const std::string text = readTextFile(report);
    // Replacing the file in place must fail on every system; only the result of the folder swap
    // may vary, so the branches below accept either.
    EXPECT_NE(text.find("swap file refused\n"), std::string::npos) << text;
    if (text.find("swap folder done\n") != std::string::npos) {
        // The folder above the held file could be renamed: the process made from the new file
        // is ended before it runs, and the run goes on here.
        EXPECT_NE(text.find("result " + std::to_string(static_cast<int>(HandOverResult::NotStarted)) + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("warn Newer copy not started (the file started is not the file checked): "),
                  std::string::npos)
            << text;
        EXPECT_FALSE(pathExists(startRecord));
    } else {
        // The folder could not be swapped either, so the checked copy is still in its place and
        // has to start as usual.
        EXPECT_NE(text.find("result " + std::to_string(static_cast<int>(HandOverResult::Started)) + "\n"),
                  std::string::npos)
            << text;
        ASSERT_TRUE(engine_testing::waitUntil([&] { return pathExists(startRecord); }, 60000));
    }
    if (pathExists(startRecord)) {
        ASSERT_TRUE(engine_testing::waitUntil(
            [&] { return std::count(readTextFile(startRecord).begin(), readTextFile(startRecord).end(), '\n') >= 3; },
            60000));
        EXPECT_NE(readTextFile(startRecord).find("\n1.2.10.0\n"), std::string::npos) << readTextFile(startRecord);
    }
}

}  // namespace
