#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UnixLinks.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/removal/ExeUninstall.h"
#include "uninstaller/removal/FolderDeletion.h"

#include "logging/RootLogger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::pathExists;
using testing_support::readTextFile;
using testing_support::writeTextFile;

class FolderDeletionTest : public ::testing::Test {
protected:
    // Where a file that resists deletion was moved: its name followed by a Unix time of the run.
    bool movedAside(const std::wstring& name, unsigned long long firstSecond, unsigned long long lastSecond) const {
        for (unsigned long long second = firstSecond; second <= lastSecond; ++second) {
            if (pathExists(temp + name + std::to_wstring(second))) {
                return true;
            }
        }
        return false;
    }

    testing_support::TempFolder root;
    std::wstring temp = root.child(L"Temp\\");
    engine_testing::ScopedEnvironmentVariable tempVariable{L"TMP", temp};
    std::wstring target = root.child(L"BrantEmber");
};

TEST_F(FolderDeletionTest, APlainTreeIsDeletedWhole) {
    for (int folder = 0; folder < 30; ++folder) {
        for (int file = 0; file < 12; ++file) {
            writeTextFile(target + L"\\f" + std::to_wstring(folder) + L"\\sub\\file" + std::to_wstring(file) + L".txt",
                          "content");
        }
    }
    CreateDirectoryW((target + L"\\empty").c_str(), nullptr);
    CreateDirectoryW(temp.c_str(), nullptr);

    deleteFolderRecursively(target);

    EXPECT_FALSE(pathExists(target));
    EXPECT_TRUE(engine_testing::folderEntries(temp).empty());
}

TEST_F(FolderDeletionTest, FilesThatResistStayInPlaceAndReadOnlyOnesAreDeleted) {
    CreateDirectoryW(temp.c_str(), nullptr);
    writeTextFile(target + L"\\plain\\a.txt", "a");
    writeTextFile(target + L"\\plain\\deeper\\b.txt", "b");
    const std::wstring readOnly = target + L"\\settings\\readonly.cfg";
    writeTextFile(readOnly, "read only");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring runningExe = target + L"\\bin\\Helper.exe";
    CreateDirectoryW((target + L"\\bin").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), runningExe.c_str(), FALSE));
    engine_testing::ChildProcess running = engine_testing::startChildRole(runningExe, L"SleepUntilKilled");
    ASSERT_TRUE(running.process);
    const std::wstring held = target + L"\\logs\\held.log";
    writeTextFile(held, "held");
    common::UniqueHandle heldHandle(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(heldHandle);
    writeTextFile(target + L"\\logs\\other.log", "other");

    const unsigned long long firstSecond = std::stoull(unixTimeString());
    deleteFolderRecursively(target);
    const unsigned long long lastSecond = std::stoull(unixTimeString());

    EXPECT_FALSE(pathExists(target + L"\\plain"));
    // A read-only file is deleted in place, not moved aside.
    EXPECT_FALSE(pathExists(readOnly));
    EXPECT_FALSE(movedAside(L"readonly.cfg", firstSecond, lastSecond));
    // A running image is not moved out of the way: the uninstall names it and keeps itself.
    EXPECT_TRUE(pathExists(runningExe));
    EXPECT_FALSE(movedAside(L"Helper.exe", firstSecond, lastSecond));
    EXPECT_FALSE(pathExists(target + L"\\settings"));
    // Not deleted: the file keeps its folder and the folder's parents.
    EXPECT_EQ(readTextFile(held), "held");
    EXPECT_FALSE(pathExists(target + L"\\logs\\other.log"));
    EXPECT_EQ(engine_testing::folderEntries(target), (std::vector<std::wstring>{L"bin", L"logs"}));
    EXPECT_TRUE(engine_testing::folderEntries(temp).empty()) << "nothing was moved aside";

    TerminateProcess(running.process.get(), 0);
    engine_testing::waitForExit(running, 20000);
    heldHandle.reset();
    for (const auto& name : engine_testing::folderEntries(temp)) {
        SetFileAttributesW((temp + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Names that plain Win32 paths would change (a trailing dot or space, device names) and a path
// beyond 260 characters, made through "\\?\" paths as another program or a Linux tool could.
TEST_F(FolderDeletionTest, NamesThatPathParsingWouldChangeAreDeletedWithTheirFolder) {
    CreateDirectoryW(temp.c_str(), nullptr);
    const std::wstring extended = L"\\\\?\\" + target;
    ASSERT_TRUE(CreateDirectoryW(extended.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((extended + L"\\dir.").c_str(), nullptr));
    std::vector<std::wstring> files{L"\\dir.\\inside.txt", L"\\name ", L"\\CON.txt", L"\\nul", L"\\LPT1", L"\\trailing."};
    std::wstring deep = extended;
    for (int level = 0; level < 5; ++level) {
        deep += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    ASSERT_GT(deep.size(), 300u);
    files.push_back(deep.substr(extended.size()) + L"\\file.txt");
    for (const auto& file : files) {
        common::UniqueHandle handle(CreateFileW((extended + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(handle) << toNarrow(file);
    }
    ASSERT_TRUE(SetFileAttributesW((extended + L"\\name ").c_str(), FILE_ATTRIBUTE_READONLY));

    deleteFolderRecursively(target);

    EXPECT_FALSE(pathExists(extended));
    EXPECT_TRUE(engine_testing::folderEntries(temp).empty()) << "nothing was moved aside";
}

std::shared_ptr<testing_support::CapturingLogger> leftInPlaceLines() {
    static const auto sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>("Left in place");
        ember::addLogger(created, "");
        return created;
    }();
    return sink;
}

// Under Wine a Unix link to a file looks like a plain file and a handle on it is its target;
// one to a folder shows as a folder reparse point that no Win32 call removes.
TEST_F(FolderDeletionTest, LinksToAFileAndToAFolderOutsideLeaveTheirCanariesWhole) {
    const std::wstring canary = root.child(L"canary");
    writeTextFile(canary + L"\\file.txt", "canary");
    writeTextFile(canary + L"\\folder\\keep.txt", "canary");
    writeTextFile(target + L"\\data.txt", "data");
    writeTextFile(target + L"\\sub\\more.txt", "more");
    ASSERT_TRUE(testing_support::createUnixSymlink(target + L"\\sub", L"../../canary/file.txt", L"file-link.txt"));
    ASSERT_TRUE(testing_support::createUnixSymlink(target, L"../canary/folder", L"folder-link"));
    ASSERT_EQ(readTextFile(target + L"\\sub\\file-link.txt"), "canary");
    CreateDirectoryW(temp.c_str(), nullptr);
    leftInPlaceLines()->clear();

    deleteFolderRecursively(target);

    EXPECT_EQ(readTextFile(canary + L"\\file.txt"), "canary");
    EXPECT_EQ(readTextFile(canary + L"\\folder\\keep.txt"), "canary");
    EXPECT_FALSE(pathExists(target + L"\\data.txt"));
    EXPECT_FALSE(pathExists(target + L"\\sub\\more.txt"));
    EXPECT_TRUE(engine_testing::folderEntries(temp).empty()) << "nothing was moved aside";
    // Each link that stays is named in the log, which writes on its own thread.
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(10)));
    for (const wchar_t* link : {L"\\sub\\file-link.txt", L"\\folder-link"}) {
        if (pathExists(target + link)) {
            EXPECT_TRUE(leftInPlaceLines()->contains(toNarrow(std::wstring(link)))) << toNarrow(link);
        }
    }
    std::printf("file link removed: %s, folder link removed: %s\n",
                pathExists(target + L"\\sub\\file-link.txt") ? "no" : "yes",
                pathExists(target + L"\\folder-link") ? "no" : "yes");
}

// As a process's current folder is held: the folder cannot go, but what is in it can.
TEST_F(FolderDeletionTest, AFolderHeldWithoutDeleteSharingIsEmptiedAndStays) {
    writeTextFile(target + L"\\held\\inside.txt", "inside");
    writeTextFile(target + L"\\held\\deeper\\more.txt", "more");
    common::UniqueHandle held(CreateFileW((target + L"\\held").c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(held);

    deleteFolderRecursively(target);

    EXPECT_EQ(engine_testing::folderEntries(target), std::vector<std::wstring>{L"held"});
    EXPECT_TRUE(engine_testing::folderEntries(target + L"\\held").empty());
}

TEST_F(FolderDeletionTest, AnEmptyOrMissingPathChangesNothing) {
    writeTextFile(target + L"\\keep.txt", "keep");
    deleteFolderRecursively(L"");
    deleteFolderRecursively(root.child(L"missing"));
    EXPECT_EQ(readTextFile(target + L"\\keep.txt"), "keep");
}

// Prepared from the Linux side by folder_links_test.sh: directory links inside and in place of
// the client's folders point at canary folders outside, which must stay untouched.
TEST(FolderLinks, LinksAreNeverFollowed) {
    const std::optional<std::wstring> linkRoot = engine_testing::environmentValue(L"TALVO_ENGINE_LINK_ROOT");
    if (!linkRoot) {
        GTEST_SKIP() << "needs the links that folder_links_test.sh makes";
    }
    const std::wstring rootPath = testing_support::windowsPathFromUnix(toNarrow(*linkRoot));
    const std::wstring localAppData = rootPath + L"\\Local";
    engine_testing::ScratchUserHive hive;
    hive.overrideCurrentUser();
    engine_testing::redirectShellFolders(localAppData, rootPath + L"\\Desktop", rootPath + L"\\Programs");
    engine_testing::ScopedEnvironmentVariable tempVariable(L"TMP", rootPath + L"\\Temp\\");

    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
    uninstaller::ExeUninstall procedure(user);
    procedure.removeAppDataFolders();
    procedure.removeShortcuts();

    for (const wchar_t* canary : {L"\\canary\\keep.txt", L"\\canary\\nested\\keep.txt", L"\\canary-whole\\keep.txt",
                                  L"\\canary-start-menu\\keep.txt"}) {
        EXPECT_EQ(readTextFile(rootPath + canary), "canary") << toNarrow(canary);
    }
    // Wine shows a Unix symlink to a folder as a folder reparse point; whether a Win32 call can
    // take the link itself away there is reported for the driver script to check.
    const bool linkGone = !pathExists(localAppData + L"\\BrantEmber\\link-to-canary");
    std::printf("folder link removed: %s\n", linkGone ? "yes" : "no");
    EXPECT_FALSE(pathExists(localAppData + L"\\BrantEmber\\data.txt"));
    EXPECT_FALSE(pathExists(localAppData + L"\\BrantEmber\\sub"));
    EXPECT_TRUE(engine_testing::folderEntries(rootPath + L"\\Temp").empty()) << "nothing was moved aside";
}

}  // namespace
