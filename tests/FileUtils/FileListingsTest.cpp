/*
 * Runs the listing calls of the file service against real files and folders in the fixture's
 * temporary folder. Results whose order is not part of the check pass through sorted() first. The
 * date and extension tests compare the returned order directly, because that order is what they
 * test.
 */
#include "tests/FileUtils/FileUtilsTestSupport.h"

#include "common/ScopedHandles.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

namespace {

using testing_support::FileUtilsTest;

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Backdates an existing file. The two null arguments to SetFileTime leave the creation and access
// times alone, so only the last write time moves.
void setWriteTime(const std::wstring& path, int minutesAgo) {
    common::UniqueHandle file(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    // FILETIME counts units of 100 nanoseconds, ten million to the second, so 30 minutes is
    // 18,000,000,000 units. Subtracting from the joined 64-bit value lets a borrow pass from the
    // low half into the high half.
    time.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60 * 10000000;
    FILETIME written{time.LowPart, time.HighPart};
    SetFileTime(file.get(), nullptr, nullptr, &written);
}

TEST_F(FileUtilsTest, GetFilesListsBareNamesOfFilesOnly) {
    write("a.txt", "a");
    write("b.log", "b");
    write("sub\\c.txt", "c");
    EXPECT_EQ(sorted(files->getFiles(root)), (std::vector<std::string>{"a.txt", "b.log"}));
    EXPECT_TRUE(files->getFiles(path("missing")).empty());
}

TEST_F(FileUtilsTest, GetFilesSortedByDateListsNewestOrOldestFirst) {
    write("old.txt", "o");
    write("middle.txt", "m");
    write("new.txt", "n");
    makeFolder("folder");
    // Files written in quick succession get almost equal times, so the order is forced with gaps
    // of ten minutes.
    setWriteTime(widePath("old.txt"), 30);
    setWriteTime(widePath("middle.txt"), 20);
    setWriteTime(widePath("new.txt"), 10);
    EXPECT_EQ(files->getFilesSortedByDate(root, false), (std::vector<std::string>{"new.txt", "middle.txt", "old.txt"}));
    EXPECT_EQ(files->getFilesSortedByDate(root, true), (std::vector<std::string>{"old.txt", "middle.txt", "new.txt"}));
}

TEST_F(FileUtilsTest, FindAllFilesWithExtensionIgnoresCaseAndSortsByBytes) {
    write("a.txt", "a");
    write("B.Txt", "b");
    write("c.txt.old", "c");
    write("d.log", "d");
    makeFolder("e.txt");
    // Byte order puts "B.Txt" first, since 'B' is 0x42 and 'a' is 0x61. The extension may be given
    // with or without its full stop.
    EXPECT_EQ(files->findAllFilesWithExtension(root, "TXT"), (std::vector<std::string>{"B.Txt", "a.txt"}));
    EXPECT_EQ(files->findAllFilesWithExtension(root, ".txt"), (std::vector<std::string>{"B.Txt", "a.txt"}));
    // An empty extension filters nothing out, yet the folder "e.txt" is still left out.
    EXPECT_EQ(files->findAllFilesWithExtension(root, ""),
              (std::vector<std::string>{"B.Txt", "a.txt", "c.txt.old", "d.log"}));
}

TEST_F(FileUtilsTest, FolderListingsGiveAbsolutePaths) {
    write("one\\file.txt", "x");
    write("one\\two\\deep.txt", "x");
    makeFolder("three");
    EXPECT_EQ(sorted(files->getDirs(root)), (std::vector<std::string>{path("one"), path("three")}));
    EXPECT_EQ(sorted(files->getDirsRecursive(root)),
              (std::vector<std::string>{path("one"), path("one\\two"), path("three")}));
    EXPECT_EQ(sorted(files->getFilesRecursive(root)),
              (std::vector<std::string>{path("one\\file.txt"), path("one\\two\\deep.txt")}));
}

TEST_F(FileUtilsTest, FolderListingOfAMissingFolderThrows) {
    // A missing folder throws here, whereas getFiles answers it with an empty list.
    EXPECT_THROW(files->getDirs(path("missing")), std::filesystem::filesystem_error);
    EXPECT_THROW(files->getFilesRecursive(path("missing")), std::filesystem::filesystem_error);
}

}  // namespace
