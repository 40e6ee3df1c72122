#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/SelfRemoval.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::pathExists;
using testing_support::readTextFile;
using testing_support::writeTextFile;

struct CommandCase {
    const wchar_t* folderName;
    const wchar_t* expected;  // empty: the command must not run
};

class FolderRemovalCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(FolderRemovalCommand, NamesOnlyTheFolderAndNothingCmdWouldExpand) {
    EXPECT_EQ(buildFolderRemovalCommand(L"C:\\Windows\\System32", GetParam().folderName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderRemovalCommand,
    ::testing::Values(
        CommandCase{L"BrantEmberLauncher",
                    L"\"C:\\Windows\\System32\\cmd.exe\" /c for /L %i in (1,1,2) do "
                    L"(\"C:\\Windows\\System32\\timeout.exe\" /NOBREAK /T 1 > nul & rmdir \"BrantEmberLauncher\" /q)"},
        CommandCase{L"Tom & Jerry",
                    L"\"C:\\Windows\\System32\\cmd.exe\" /c for /L %i in (1,1,2) do "
                    L"(\"C:\\Windows\\System32\\timeout.exe\" /NOBREAK /T 1 > nul & rmdir \"Tom & Jerry\" /q)"},
        CommandCase{L"100%PATH%", L""}, CommandCase{L"bang!", L""}, CommandCase{L"", L""}));

TEST(FolderRemovalCommandLimits, ACommandThatWouldNotFitIsNotBuilt) {
    EXPECT_TRUE(buildFolderRemovalCommand(L"C:\\Windows\\System32", std::wstring(300, L'a')).empty());
    EXPECT_FALSE(buildFolderRemovalCommand(L"C:\\Windows\\System32", std::wstring(200, L'a')).empty());
}

TEST(FolderRemovalCommandLimits, WithoutASystemFolderNothingIsBuilt) {
    EXPECT_TRUE(buildFolderRemovalCommand(L"", L"BrantEmberLauncher").empty());
}

std::vector<std::string> reportLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::istringstream stream(readTextFile(path));
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A copy of this test program runs the whole uninstall from L\BrantEmberLauncher and then
// removes its own folder, as the program does at the end of a run. Run by self_removal_test.sh:
// under Wine the hidden command's console host outlives the run and keeps the standard error
// it inherited, which must therefore not be a pipe that a test runner waits on.
class RunFromLauncherFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine_testing::environmentValue(L"TALVO_ENGINE_SELF_REMOVAL")) {
            GTEST_SKIP() << "run by self_removal_test.sh";
        }
    }

    void runCopy(const std::wstring& userRoot) {
        folders = engine_testing::createUserFolders(userRoot);
        hive.overrideCurrentUser();
        engine_testing::redirectShellFolders(folders);
        launcherFolder = folders.localAppData + L"\\BrantEmberLauncher";
        ownCopy = launcherFolder + L"\\TalvoUninstaller.exe";
        CreateDirectoryW(launcherFolder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), ownCopy.c_str(), FALSE));
        ownSize = engine_testing::fileSize(ownCopy);
        writeTextFile(launcherFolder + L"\\resources\\strings.json", "{}");
        writeTextFile(launcherFolder + L"\\client.dll", "dll");
        writeTextFile(folders.localAppData + L"\\BrantEmber\\logs\\client.log", "log");
        // A stand-in that a bare "timeout" would run from the command's current folder.
        writeTextFile(folders.localAppData + L"\\timeout.bat", "echo planted> \"%~dp0planted.txt\"\r\n");

        engine_testing::ScopedEnvironmentVariable hivePath(L"TALVO_ENGINE_USER_HIVE", hive.path());
        engine_testing::ScopedEnvironmentVariable report(L"TALVO_ENGINE_REPORT", reportPath());
        engine_testing::ScopedEnvironmentVariable temp(L"TMP", folders.temp);
        engine_testing::ChildProcess child =
            engine_testing::startChildRole(ownCopy, L"UninstallFromOwnFolder", root.path());
        ASSERT_TRUE(child.process);
        ASSERT_TRUE(engine_testing::waitForExit(child, 120000));
        EXPECT_EQ(engine_testing::exitCodeOf(child), 0u);
    }

    std::wstring reportPath() const { return root.child(L"report.txt"); }

    std::vector<std::wstring> temporaryCopies() const {
        std::vector<std::wstring> copies;
        for (const auto& name : engine_testing::folderEntries(folders.temp)) {
            if (name.rfind(L"TVO", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp") {
                copies.push_back(name);
            }
        }
        return copies;
    }

    testing_support::TempFolder root;
    engine_testing::ScratchUserHive hive;
    engine_testing::UserFolders folders;
    std::wstring launcherFolder;
    std::wstring ownCopy;
    long long ownSize = 0;
};

TEST_F(RunFromLauncherFolder, TheEmptiedOwnFolderIsRemovedAfterTheProgramMovedItsFile) {
    runCopy(root.child(L"user"));

    const std::string folderLine = "folderBefore " + toNarrow(root.path());
    EXPECT_EQ(reportLines(reportPath()),
              (std::vector<std::string>{"progress 20", "progress 40", "selfRemoval", "selfRemoval", "progress 80",
                                        "ownFolderHolds TalvoUninstaller.exe", folderLine, "folderAfter " + toNarrow(root.path()), "done"}));
    EXPECT_TRUE(engine_testing::waitUntil([this] { return !pathExists(launcherFolder); }, 30000));
    EXPECT_FALSE(pathExists(folders.localAppData + L"\\BrantEmber"));
    const std::vector<std::wstring> copies = temporaryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(engine_testing::fileSize(folders.temp + copies.front()), ownSize);
    EXPECT_FALSE(pathExists(folders.localAppData + L"\\planted.txt"));
}

// cmd.exe expands %VAR% even inside quotes; the command must still name the real folder.
TEST_F(RunFromLauncherFolder, PercentAndAmpersandInTheUserPathDoNotRedirectTheRemoval) {
    engine_testing::ScopedEnvironmentVariable variable(L"VAR", L"decoy");
    const std::wstring decoy = root.child(L"u decoy & co\\Local\\BrantEmberLauncher");
    testing_support::createFolders(decoy);

    runCopy(root.child(L"u %VAR% & co"));

    EXPECT_TRUE(engine_testing::waitUntil([this] { return !pathExists(launcherFolder); }, 30000));
    EXPECT_TRUE(engine_testing::isFolder(decoy));
    EXPECT_EQ(temporaryCopies().size(), 1u);
}

}  // namespace
