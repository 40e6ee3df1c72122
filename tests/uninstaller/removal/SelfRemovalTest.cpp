#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/removal/OwnFileAside.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::pathExists;
using testing_support::readTextFile;
using testing_support::writeTextFile;

TEST(SelfRemovalCommand, RunsWithoutAutoRunOrDelayedExpansionAndNamesOnlyThePlainFileName) {
    EXPECT_EQ(buildSelfRemovalCommand(L"C:\\Windows\\System32", L"TVO1A2F.tmp"),
              L"\"C:\\Windows\\System32\\cmd.exe\" /d /e:on /v:off /c for /L %i in (1,1,10) do "
              L"((if exist TVO1A2F.tmp del /f /q TVO1A2F.tmp 2>nul) & "
              L"(if exist TVO1A2F.tmp \"C:\\Windows\\System32\\ping.exe\" -n 2 127.0.0.1 >nul))");
}

TEST(SelfRemovalCommand, NothingIsBuiltForANameCmdWouldReadOrWithoutASystemFolder) {
    EXPECT_TRUE(buildSelfRemovalCommand(L"", L"TVO1A2F.tmp").empty());
    for (const wchar_t* name : {L"", L"TVO%VAR%.tmp", L"TVO1 & x.tmp", L"TVO!x!.tmp", L"..\\TVO1.tmp", L"TVO^1.tmp"}) {
        EXPECT_TRUE(buildSelfRemovalCommand(L"C:\\Windows\\System32", name).empty()) << toNarrow(name);
    }
}

// "del /f /q ." would empty the whole temporary folder: only GetTempFileNameW's own form passes.
TEST(SelfRemovalCommand, OnlyTvoWithOneToFourHexDigitsAndTmpIsANameToDelete) {
    for (const wchar_t* name : {L".", L"..", L"...", L"TVO.tmp", L"TVO12345.tmp", L"TVOG.tmp", L"tvo1.tmp", L"TVO1.TMP",
                                L"TVO1.tmp.tmp", L"TVO1.tm", L"VOT1.tmp", L"TVO1tmp", L"a.tmp", L"TVO1A.tmpx"}) {
        EXPECT_TRUE(buildSelfRemovalCommand(L"C:\\Windows\\System32", name).empty()) << toNarrow(name);
    }
    for (const wchar_t* name : {L"TVO1.tmp", L"TVOA.tmp", L"TVOffff.tmp", L"TVO1A2F.tmp", L"TVO0.tmp"}) {
        EXPECT_FALSE(buildSelfRemovalCommand(L"C:\\Windows\\System32", name).empty()) << toNarrow(name);
    }
}

struct FoldersCase {
    const char* name;
    const wchar_t* ownFolder;
    std::vector<std::wstring> expected;
};

void PrintTo(const FoldersCase& foldersCase, std::ostream* stream) { *stream << foldersCase.name; }

class FoldersToRemove : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(FoldersToRemove, TheOwnFolderAndTheProductFolderAboveIt) {
    EXPECT_EQ(getFoldersToRemoveAfterExit(GetParam().ownFolder, getProductFolders(L"C:\\L")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FoldersToRemove,
    ::testing::Values(
        FoldersCase{"ProductFolderItself", L"C:\\L\\BrantEmberLauncher", {L"C:\\L\\BrantEmberLauncher"}},
        FoldersCase{"OneLevelDown", L"C:\\L\\BrantEmber\\app-1.2", {L"C:\\L\\BrantEmber\\app-1.2", L"C:\\L\\BrantEmber"}},
        FoldersCase{"TwoLevelsDownOtherCase",
                    L"C:\\L\\programs\\brant ember\\a\\b",
                    {L"C:\\L\\programs\\brant ember\\a\\b", L"C:\\L\\programs\\brant ember\\a", L"C:\\L\\programs\\brant ember"}},
        FoldersCase{"SimilarNameIsNotInside", L"C:\\L\\BrantEmberX\\app", {L"C:\\L\\BrantEmberX\\app"}},
        FoldersCase{"Elsewhere", L"D:\\Tools\\Talvo", {L"D:\\Tools\\Talvo"}}),
    [](const ::testing::TestParamInfo<FoldersCase>& info) { return std::string(info.param.name); });

std::vector<std::string> reportLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::istringstream stream(readTextFile(path));
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A copy of this test program runs the whole uninstall from its own folder and then removes
// that folder, as the program does at the end of a run. Run by self_removal_test.sh: under Wine
// the hidden command's console host outlives the run and keeps the standard error it
// inherited, which must therefore not be a pipe that a test runner waits on.
class RunFromOwnFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine_testing::environmentValue(L"TALVO_ENGINE_SELF_REMOVAL")) {
            GTEST_SKIP() << "run by self_removal_test.sh";
        }
    }

    // ownRelative: the program's folder below the local application-data folder. temp: the
    // temporary folder the child is given (empty: the user's own).
    void runCopy(const std::wstring& userRoot, const std::wstring& ownRelative, std::wstring temp = {},
                 const std::wstring& decoyRelative = {}) {
        folders = engine_testing::createUserFolders(userRoot);
        hive.overrideCurrentUser();
        engine_testing::redirectShellFolders(folders);
        ownFolder = folders.localAppData + L"\\" + ownRelative;
        ownCopy = ownFolder + L"\\TalvoUninstaller.exe";
        testing_support::createFolders(ownFolder);
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), ownCopy.c_str(), FALSE));
        writeTextFile(ownFolder + L"\\resources\\strings.json", "{}");
        writeTextFile(ownFolder + L"\\client.dll", "dll");
        writeTextFile(folders.localAppData + L"\\BrantEmber\\logs\\client.log", "log");
        // Stand-ins that bare "timeout" or "ping" would run from the command's current folder.
        for (const wchar_t* name : {L"\\timeout.bat", L"\\ping.bat", L"\\BrantEmber\\ping.bat"}) {
            writeTextFile(folders.localAppData + name, "echo planted> \"%~dp0planted.txt\"\r\n");
        }
        childTemp = temp.empty() ? folders.temp : temp;

        engine_testing::ScopedEnvironmentVariable hivePath(L"TALVO_ENGINE_USER_HIVE", hive.path());
        engine_testing::ScopedEnvironmentVariable report(L"TALVO_ENGINE_REPORT", reportPath());
        engine_testing::ScopedEnvironmentVariable tmp(L"TMP", childTemp);
        engine_testing::ScopedEnvironmentVariable tempVariable(L"TEMP", childTemp);
        engine_testing::ScopedEnvironmentVariable decoy(
            L"TALVO_ENGINE_DECOY", decoyRelative.empty() ? L"" : folders.localAppData + L"\\" + decoyRelative);
        engine_testing::ChildProcess child = engine_testing::startChildRole(ownCopy, L"UninstallFromOwnFolder", root.path());
        ASSERT_TRUE(child.process);
        ASSERT_TRUE(engine_testing::waitForExit(child, 120000));
        EXPECT_EQ(engine_testing::exitCodeOf(child), 0u);
    }

    std::wstring reportPath() const { return root.child(L"report.txt"); }

    std::vector<std::wstring> temporaryCopies(const std::wstring& folder) const {
        std::vector<std::wstring> copies;
        for (const auto& name : engine_testing::folderEntries(folder)) {
            if (name.rfind(L"TVO", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp") {
                copies.push_back(name);
            }
        }
        return copies;
    }

    bool ownFolderGoes() const {
        return engine_testing::waitUntil([this] { return !pathExists(ownFolder); }, 30000);
    }

    // The command deletes the moved program file after the exit; nothing stays in %TEMP%.
    bool noCopyStaysIn(const std::wstring& folder) const {
        return engine_testing::waitUntil([&] { return temporaryCopies(folder).empty(); }, 30000);
    }

    testing_support::TempFolder root;
    engine_testing::ScratchUserHive hive;
    engine_testing::UserFolders folders;
    std::wstring ownFolder;
    std::wstring ownCopy;
    std::wstring childTemp;
};

TEST_F(RunFromOwnFolder, TheEmptiedOwnFolderAndTheMovedProgramFileGoAfterTheExit) {
    runCopy(root.child(L"user"), L"BrantEmberLauncher");

    EXPECT_EQ(reportLines(reportPath()),
              (std::vector<std::string>{"progress 20", "progress 40", "progress 80", "selfRemoval",
                                        "ownFolderHolds TalvoUninstaller.exe", "folderBefore " + toNarrow(root.path()),
                                        "ownFolderGone", "folderAfter " + toNarrow(folders.localAppData),
                                        "done"}));
    EXPECT_TRUE(ownFolderGoes());
    EXPECT_FALSE(pathExists(folders.localAppData + L"\\BrantEmber"));
    EXPECT_TRUE(noCopyStaysIn(folders.temp));
    EXPECT_FALSE(pathExists(folders.localAppData + L"\\planted.txt"));
}

// cmd.exe expands %VAR% even inside quotes, and !VAR! with delayed expansion; neither may
// redirect the removal, whether the characters sit in the user's path or in %TEMP%.
TEST_F(RunFromOwnFolder, SpecialCharactersInTheUserPathAndTempChangeNothing) {
    engine_testing::ScopedEnvironmentVariable variable(L"VAR", L"decoy");
    const std::wstring decoy = root.child(L"u decoy & ^ decoy co\\Local\\BrantEmberLauncher");
    testing_support::createFolders(decoy);
    const std::wstring temp = root.child(L"t %VAR% & ^ !VAR! 100%") + L"\\";
    testing_support::createFolders(temp);
    const std::wstring decoyTemp = root.child(L"t decoy & ^ decoy 100%");
    writeTextFile(decoyTemp + L"\\kept.txt", "kept");

    runCopy(root.child(L"u %VAR% & ^ !VAR! co"), L"BrantEmberLauncher", temp);

    EXPECT_TRUE(ownFolderGoes());
    EXPECT_TRUE(noCopyStaysIn(temp));
    EXPECT_TRUE(engine_testing::isFolder(decoy));
    EXPECT_TRUE(pathExists(decoyTemp + L"\\kept.txt"));
}

TEST_F(RunFromOwnFolder, AFolderNamedWithSpecialCharactersInsideAProductFolderGoesAndItsDecoyStays) {
    engine_testing::ScopedEnvironmentVariable variable(L"VAR", L"decoy");
    // Made by the child after its uninstall, so the product folder is not empty at the end.
    runCopy(root.child(L"user"), L"BrantEmber\\app %VAR% & ^ !VAR!", {}, L"BrantEmber\\app decoy & ^ decoy");

    EXPECT_TRUE(ownFolderGoes());
    EXPECT_TRUE(noCopyStaysIn(folders.temp));
    EXPECT_TRUE(engine_testing::isFolder(folders.localAppData + L"\\BrantEmber\\app decoy & ^ decoy"));
    EXPECT_FALSE(pathExists(folders.localAppData + L"\\BrantEmber\\planted.txt"));
}

// Something put into the own folder after the uninstall keeps it: self-removal says so, and
// the moved program file still goes.
TEST_F(RunFromOwnFolder, AnOwnFolderThatIsNotEmptyAtTheEndIsReportedKept) {
    runCopy(root.child(L"user"), L"BrantEmberLauncher", {}, L"BrantEmberLauncher\\added later");

    const std::vector<std::string> lines = reportLines(reportPath());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ownFolderKept"), lines.end());
    EXPECT_TRUE(engine_testing::isFolder(folders.localAppData + L"\\BrantEmberLauncher\\added later"));
    EXPECT_TRUE(noCopyStaysIn(folders.temp));
}

TEST_F(RunFromOwnFolder, AnOwnFolderNestedInAProductFolderTakesTheEmptiedProductFolderWithIt) {
    runCopy(root.child(L"user"), L"BrantEmber\\app-1.2\\bin");

    EXPECT_TRUE(ownFolderGoes());
    EXPECT_TRUE(engine_testing::waitUntil(
        [this] { return !pathExists(folders.localAppData + L"\\BrantEmber"); }, 30000));
    EXPECT_TRUE(noCopyStaysIn(folders.temp));
    const std::vector<std::string> lines = reportLines(reportPath());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "folderAfter " + toNarrow(folders.localAppData)), lines.end());
}

// Without a usable temporary folder the program file goes next to the folders it leaves, and
// the command deletes it there after the exit.
TEST_F(RunFromOwnFolder, WithoutAUsableTempTheProgramFileIsDeletedInPlace) {
    const std::wstring missing = root.child(L"missing\\temp\\");
    runCopy(root.child(L"user"), L"BrantEmberLauncher", missing);

    EXPECT_TRUE(ownFolderGoes());
    EXPECT_FALSE(pathExists(root.child(L"missing")));
    EXPECT_TRUE(noCopyStaysIn(folders.temp));
    EXPECT_TRUE(noCopyStaysIn(folders.localAppData));
}

TEST_F(RunFromOwnFolder, ATempPathLongerThanTheOldLimitChangesNothing) {
    std::wstring longTemp = root.child(L"long");
    while (longTemp.size() < 270) {
        longTemp += L"\\abcdefghijklmnopqrstuvwxyz";
    }
    testing_support::createFolders(longTemp);
    runCopy(root.child(L"user"), L"BrantEmberLauncher", longTemp + L"\\");

    EXPECT_TRUE(ownFolderGoes());
    EXPECT_TRUE(noCopyStaysIn(longTemp));
    EXPECT_TRUE(noCopyStaysIn(folders.localAppData));
}

}  // namespace
