#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "uninstaller/NewerCopyHandOver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

using testing_support::pathExists;
using testing_support::readTextFile;

// Made by newer_copy_hand_over_test.sh: copies of this test program with version stamps,
// signed with certificates of two publishers made at run time.
std::optional<std::wstring> signedCopiesFolder() {
    const std::optional<std::wstring> folder = engine_testing::environmentValue(L"TALVO_ENGINE_SIGNED_DIR");
    if (!folder) {
        return std::nullopt;
    }
    return testing_support::windowsPathFromUnix(toNarrow(*folder));
}

enum class OwnPlace { InstallFolder, UpdateFolder, UpdateFolderOtherCase };

struct HandOverCase {
    const char* name;
    const wchar_t* ownFile;        // in the signed-copies folder
    const wchar_t* candidateFile;  // nullptr: no copy in the update folder
    OwnPlace ownPlace;
    HandOverResult expected;
    const char* refusal = nullptr;  // the reason the Warn line gives for a refused copy
};

void PrintTo(const HandOverCase& handOverCase, std::ostream* stream) { *stream << handOverCase.name; }

const wchar_t* const kRawCommandLine = L"--gtest_filter=EngineChild.RecordStart --gtest_color=no \"two words\" 50% &x";

class NewerCopyHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(NewerCopyHandOver, StartsOnlyATrustedNewerCopyOfTheSamePublisher) {
    const std::optional<std::wstring> copies = signedCopiesFolder();
    if (!copies) {
        GTEST_SKIP() << "needs the signed copies that newer_copy_hand_over_test.sh makes";
    }
    const HandOverCase& testCase = GetParam();
    testing_support::TempFolder root;
    engine_testing::ScratchUserHive hive;
    hive.overrideCurrentUser();
    const engine_testing::UserFolders folders = engine_testing::createUserFolders(root.child(L"user"));
    engine_testing::redirectShellFolders(folders);
    const std::wstring updateFolder = folders.localAppData + L"\\BrantEmberLauncher";
    const std::wstring installFolder = root.child(L"Install");
    testing_support::createFolders(updateFolder);
    testing_support::createFolders(installFolder);

    std::wstring ownPath = installFolder + L"\\TalvoUninstaller.exe";
    std::wstring startPath = ownPath;
    if (testCase.ownPlace != OwnPlace::InstallFolder) {
        ownPath = updateFolder + L"\\TalvoUninstaller.exe";
        startPath = testCase.ownPlace == OwnPlace::UpdateFolder
                        ? ownPath
                        : folders.localAppData + L"\\brantemberlauncher\\TALVOUNINSTALLER.EXE";
    }
    ASSERT_TRUE(CopyFileW((*copies + L"\\" + testCase.ownFile).c_str(), ownPath.c_str(), FALSE));
    if (testCase.candidateFile != nullptr) {
        ASSERT_TRUE(CopyFileW((*copies + L"\\" + testCase.candidateFile).c_str(),
                              (updateFolder + L"\\TalvoUninstaller.exe").c_str(), FALSE));
    }

    const std::wstring report = root.child(L"report.txt");
    const std::wstring startRecord = root.child(L"started.txt");
    engine_testing::ScopedEnvironmentVariable hivePath(L"TALVO_ENGINE_USER_HIVE", hive.path());
    engine_testing::ScopedEnvironmentVariable reportPath(L"TALVO_ENGINE_REPORT", report);
    engine_testing::ScopedEnvironmentVariable recordPath(L"TALVO_ENGINE_START_RECORD", startRecord);
    engine_testing::ScopedEnvironmentVariable raw(L"TALVO_ENGINE_RAW_COMMAND_LINE", kRawCommandLine);
    engine_testing::ChildProcess child = engine_testing::startChildRole(startPath, L"HandOver", root.path());
    ASSERT_TRUE(child.process);
    ASSERT_TRUE(engine_testing::waitForExit(child, 60000));

    std::string expectedReport = "result " + std::to_string(static_cast<int>(testCase.expected)) + "\n";
    if (testCase.refusal != nullptr) {
        expectedReport += std::string("warn Newer copy not started (") + testCase.refusal +
                          "): " + toNarrow(updateFolder) + "\\TalvoUninstaller.exe\n";
    }
    EXPECT_EQ(readTextFile(report), expectedReport);
    if (testCase.expected == HandOverResult::Started) {
        ASSERT_TRUE(engine_testing::waitUntil(
            [&] { return readTextFile(startRecord).find('\n') != readTextFile(startRecord).rfind('\n'); }, 60000));
        std::istringstream record(readTextFile(startRecord));
        std::string commandLine;
        std::string workingFolder;
        std::getline(record, commandLine);
        std::getline(record, workingFolder);
        std::string expectedTail = toNarrow(kRawCommandLine);
        expectedTail.insert(expectedTail.begin(), ' ');
        ASSERT_GE(commandLine.size(), expectedTail.size());
        EXPECT_EQ(commandLine.substr(commandLine.size() - expectedTail.size()), expectedTail) << commandLine;
        EXPECT_EQ(toLowerAscii(workingFolder), toLowerAscii(toNarrow(updateFolder)));
    } else {
        EXPECT_FALSE(pathExists(startRecord));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewerCopyHandOver,
    ::testing::Values(
        HandOverCase{"SamePublisherNewer", L"own-A.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Started},
        HandOverCase{"UnsignedNewer", L"own-A.exe", L"newer-unsigned.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "not signed"},
        HandOverCase{"TamperedNewer", L"own-A.exe", L"newer-A-tampered.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "signature not trusted"},
        HandOverCase{"OtherPublisherNewer", L"own-A.exe", L"newer-B.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "another publisher"},
        HandOverCase{"UnsignedOwnProgram", L"own-unsigned.exe", L"newer-A.exe", OwnPlace::InstallFolder,
                     HandOverResult::Refused, "this program not signed"},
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
