#include "tests/FileUtils/FileUtilsTestSupport.h"
#include "tests/support/UnixLinks.h"

#include "FileUtils/RemovalPlan.h"

#include <windows.h>

namespace {

constexpr int kHandleElsewhere = 4395;  // ERROR_REPARSE_POINT_ENCOUNTERED

// Runs a command of /bin/sh in `folder` and waits until it has ended.
bool runUnixShell(const std::wstring& folder, const std::wstring& command) {
    const std::wstring marker = folder + L"\\shell-done";
    std::wstring commandLine = L"sh -c \"" + command + L" && touch shell-done\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        return false;
    }
    common::UniqueHandle processHandle(process.hProcess);
    common::UniqueHandle threadHandle(process.hThread);
    // A Unix program started this way gives no handle that tells its end.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (DeleteFileW(marker.c_str())) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

// tree\ holds plain files, a link to a file and a link to a folder, both links pointing at
// canaries in outside\; under Wine the file link looks like a plain file.
class LinksToCanaries : public testing_support::FileUtilsTest {
protected:
    void SetUp() override {
        write("outside\\canary.tmp", "canary");
        write("outside\\folder\\keep.txt", "canary");
        write("tree\\plain.tmp", "plain");
        write("tree\\sub\\deeper.tmp", "deeper");
        ASSERT_TRUE(testing_support::createUnixSymlink(widePath("tree"), L"../outside/canary.tmp", L"file-link.tmp"));
        ASSERT_TRUE(testing_support::createUnixSymlink(widePath("tree"), L"../outside/folder", L"folder-link"));
        // The file link really reaches the canary.
        ASSERT_EQ(read("tree\\file-link.tmp"), "canary");
    }

    bool canariesWhole() const {
        return read("outside\\canary.tmp") == "canary" && read("outside\\folder\\keep.txt") == "canary";
    }
};

TEST_F(LinksToCanaries, RemovingTheTreeLeavesTheCanariesAndReportsTheLinks) {
    std::error_code error;
    const bool removed = files->removeNonEmptyDir(path("tree"), error);
    EXPECT_TRUE(canariesWhole());
    if (!removed) {
        // Wine: the links stay, since no handle reaches them, and with them the tree.
        EXPECT_EQ(error.value(), kHandleElsewhere) << error.message();
        EXPECT_TRUE(present("tree\\file-link.tmp"));
        EXPECT_TRUE(present("tree\\folder-link"));
    } else {
        EXPECT_FALSE(present("tree"));
    }
}

TEST_F(LinksToCanaries, DeletingMatchingFilesSparesALinkedFile) {
    files->deleteAllFiles(path("tree"), ".tmp");
    EXPECT_TRUE(canariesWhole());
    EXPECT_FALSE(present("tree\\plain.tmp"));
    EXPECT_TRUE(present("tree\\sub\\deeper.tmp"));
}

TEST_F(LinksToCanaries, MovingContentsNeverMovesALinkedFileOrFolder) {
    std::error_code error;
    const bool moved = files->moveDirectoryContents(path("tree"), path("to"), error);
    EXPECT_TRUE(canariesWhole());
    EXPECT_EQ(read("to\\plain.tmp"), "plain");
    EXPECT_EQ(read("to\\sub\\deeper.tmp"), "deeper");
    if (!moved) {
        // Wine: a link that opens as its target is refused and stays where it was.
        EXPECT_EQ(error.value(), ERROR_NOT_SUPPORTED) << error.message();
        EXPECT_TRUE(present("tree\\file-link.tmp"));
        EXPECT_FALSE(present("to\\file-link.tmp"));
    }
}

TEST_F(LinksToCanaries, CopyingNeverEntersAFolderLinkNorNestsALinkToItself) {
    ASSERT_TRUE(testing_support::createUnixSymlink(widePath("tree"), L".", L"loop"));
    EXPECT_TRUE(files->copyDirectory(path("tree"), path("copy")));
    EXPECT_EQ(read("copy\\plain.tmp"), "plain");
    EXPECT_EQ(read("copy\\sub\\deeper.tmp"), "deeper");
    EXPECT_FALSE(present("copy\\loop"));
    EXPECT_FALSE(present("copy\\folder-link"));
    EXPECT_TRUE(canariesWhole());
}

TEST_F(LinksToCanaries, CopyingLeavesALinkedFileOut) {
    EXPECT_TRUE(files->copyDirectory(path("tree"), path("copy")));
    EXPECT_EQ(read("copy\\plain.tmp"), "plain");
    EXPECT_FALSE(present("copy\\file-link.tmp"));
    EXPECT_TRUE(canariesWhole());
}

// The walk holds each folder it checked: a folder swapped for a link to a canary after the
// check has the checked folder's files deleted, never the canary's.
TEST_F(LinksToCanaries, AFolderSwappedForALinkAfterTheCheckRedirectsNothing) {
    write("tree\\swapped\\inside.txt", "inside");
    handle_access::RemovalPlan plan = handle_access::planTreeRemoval(widePath("tree"));
    ASSERT_EQ(plan.error, static_cast<DWORD>(ERROR_SUCCESS));
    // Swapped from the Linux side, as another program would.
    ASSERT_TRUE(runUnixShell(widePath("tree"), L"mv swapped ../moved-away && ln -s ../outside/folder swapped"));
    ASSERT_EQ(read("tree\\swapped\\keep.txt"), "canary");
    write("outside\\folder\\inside.txt", "canary");

    for (const handle_access::PlannedEntry& file : plan.files) {
        DWORD error = ERROR_SUCCESS;
        common::UniqueHandle handle =
            handle_access::openPlannedEntry(plan, file, handle_access::EntryKind::File, error);
        if (handle) {
            handle_access::deleteThroughHandle(handle.get());
        }
    }
    for (size_t folder = plan.folders.size(); folder-- > 1;) {
        handle_access::deletePlannedFolder(plan, folder);
    }

    EXPECT_TRUE(canariesWhole());
    EXPECT_EQ(read("outside\\folder\\inside.txt"), "canary");
    EXPECT_FALSE(present("tree\\plain.tmp"));
}

}  // namespace
