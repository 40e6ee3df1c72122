/*
 * Exercises the operations of the file service that create, move, copy, delete or query files, on
 * real files in the fixture's temporary folder. A typical test writes its starting files, makes
 * one or more calls, then checks both the returned value and what is left on disk. Parameterised
 * fixtures cover existence, copying by size, and the names announced through fileOperationHook.
 */
#include "tests/FileUtils/FileUtilsTestSupport.h"

#include "common/ScopedHandles.h"

#include <windows.h>

#include <filesystem>

namespace {

using testing_support::FileUtilsTest;

TEST_F(FileUtilsTest, MkdirIfNotExistsAcceptsAnExistingFolderThatMkdirRefuses) {
    makeFolder("existing");
    EXPECT_TRUE(files->mkdirIfNotExists(path("existing")));
    EXPECT_FALSE(files->mkdir(path("existing")));
    EXPECT_TRUE(files->mkdirIfNotExists(path("fresh")));
    EXPECT_TRUE(files->dirExists(path("fresh")));
    // mkdir makes a single level, so it fails when the parent folder is absent.
    EXPECT_FALSE(files->mkdir(path("missing\\child")));
}

TEST_F(FileUtilsTest, MkdirIfNotExistsRecursiveCreatesTwoLevelsEndingInABackslash) {
    EXPECT_TRUE(files->mkdirIfNotExistsRecursive(path("one\\two\\")));
    EXPECT_TRUE(files->dirExists(path("one\\two")));
    // Repeating the call on a tree that already exists still counts as success.
    EXPECT_TRUE(files->mkdirIfNotExistsRecursive(path("one\\two\\")));
}

TEST_F(FileUtilsTest, LogFolderWithADoubledBackslashIsOneFolder) {
    // The path holds two backslashes in a row, while the check below uses one. Both must lead to
    // the same folder.
    EXPECT_TRUE(files->mkdirIfNotExists(root + "\\\\TalvoUninstaller"));
    EXPECT_TRUE(files->dirExists(path("TalvoUninstaller")));
}

struct ExistenceCase {
    const char* description;
    const char* relative;
    bool exists;
    bool dirExists;
};

// WithParamInterface adds the parameter without a second testing::Test base. TestWithParam would
// bring its own, which clashes with the one FileUtilsTest already has.
class ExistenceTest : public FileUtilsTest, public testing::WithParamInterface<ExistenceCase> {};

TEST_P(ExistenceTest, TellsFilesFoldersAndMissingPathsApart) {
    write("file.txt", "x");
    makeFolder("folder");
    const ExistenceCase& testCase = GetParam();
    EXPECT_EQ(files->exists(path(testCase.relative)), testCase.exists) << testCase.description;
    // The wide overload must agree with the narrow one on each row, including the missing name
    // with the UTF-8 bytes C3 A9.
    EXPECT_EQ(files->exists(widePath(testCase.relative)), testCase.exists) << testCase.description;
    EXPECT_EQ(files->dirExists(path(testCase.relative)), testCase.dirExists) << testCase.description;
}

INSTANTIATE_TEST_SUITE_P(Paths, ExistenceTest,
                         testing::Values(ExistenceCase{"file", "file.txt", true, false},
                                         ExistenceCase{"folder", "folder", true, true},
                                         ExistenceCase{"missing", "nothing.txt", false, false},
                                         ExistenceCase{"non-ASCII missing", "r\xC3\xA9sum\xC3\xA9", false, false}));

// The wide form's 32-bit size makes Windows' run-time refuse such a file; Wine's does not, so
// only the narrow form is checked here.
TEST_F(FileUtilsTest, FileOfThreeGibibytesExistsThroughTheNarrowForm) {
    {
        // The share mode of 0 locks out other opens, so the inner block closes the handle before
        // the service looks at the file.
        common::UniqueHandle file(CreateFileW(widePath("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.isValid());
        LARGE_INTEGER size{};
        // The size is 3,221,225,472 bytes, above the signed 32-bit limit of 2,147,483,647. The LL
        // suffix keeps the multiplication itself from overflowing int.
        size.QuadPart = 3LL * 1024 * 1024 * 1024;
        // Moving the file pointer and then setting the end of file gives the length without
        // writing three gibibytes of data.
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    EXPECT_TRUE(files->exists(path("big.bin")));
    EXPECT_EQ(files->getFileDetails(path("big.bin")).size, 3LL * 1024 * 1024 * 1024);
}

TEST_F(FileUtilsTest, RenameOntoAnExistingFileFailsWhileMoveDirectoryReplacesIt) {
    write("a.txt", "a");
    write("b.txt", "b");
    // The refused rename must leave both files as they were, since the move below still needs
    // "a.txt" as its source.
    EXPECT_FALSE(files->rename(path("a.txt"), path("b.txt")));
    std::error_code error;
    // Despite its name the call also takes plain files. It reports through the error code, which
    // must be clear after the replacement.
    files->moveDirectory(path("a.txt"), path("b.txt"), error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(read("b.txt"), "a");
    EXPECT_FALSE(present("a.txt"));
}

TEST_F(FileUtilsTest, RenameWithMessageNamesBothPathsAndTheErrorNumber) {
    const RenameResult result = files->renameWithMessage(path("missing.txt"), path("target.txt"));
    EXPECT_FALSE(result.success);
    // Error number 2 is ENOENT, no such file. The message ends with a line feed, which is part of
    // the text compared.
    EXPECT_EQ(result.message,
              "Could not rename '" + path("missing.txt") + "' to '" + path("target.txt") + "'.  errno was 2\n");

    write("present.txt", "x");
    // The failed attempt above created no "target.txt", so the name is still free for this rename.
    const RenameResult moved = files->renameWithMessage(path("present.txt"), path("target.txt"));
    EXPECT_TRUE(moved.success);
    EXPECT_EQ(moved.message, "");
    EXPECT_EQ(read("target.txt"), "x");
}

TEST_F(FileUtilsTest, RemovingFilesAndEmptyFolders) {
    write("file.txt", "x");
    makeFolder("empty");
    makeFolder("full");
    write("full\\inner.txt", "x");
    EXPECT_TRUE(files->remove(path("file.txt")));
    // The first call already deleted the file, and removing a missing file is reported as false.
    EXPECT_FALSE(files->remove(path("file.txt")));
    write("wide.txt", "x");
    EXPECT_TRUE(files->remove(widePath("wide.txt")));
    // The folder still holds "inner.txt", so it is refused and stays in place.
    EXPECT_FALSE(files->removeEmptyDir(path("full")));
    EXPECT_TRUE(files->removeEmptyDir(path("empty")));
}

TEST_F(FileUtilsTest, RemoveNonEmptyDirRemovesATreeAndReportsAMissingPathAsFalseWithoutError) {
    write("tree\\a.txt", "a");
    write("tree\\sub\\b.txt", "b");
    std::error_code error;
    EXPECT_TRUE(files->removeNonEmptyDir(path("tree"), error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(present("tree"));

    // The tree is already gone. A false result with a clear error code means there was nothing to
    // remove, so callers have to look at both to tell this from a failure.
    EXPECT_FALSE(files->removeNonEmptyDir(path("tree"), error));
    EXPECT_FALSE(error);
}

TEST_F(FileUtilsTest, RemoveNonEmptyDirTakesAPathRelativeToTheCurrentFolder) {
    write("relative\\sub\\a.txt", "a");
    std::wstring previous(MAX_PATH, L'\0');
    // On success GetCurrentDirectoryW returns the length without the terminating null, so the
    // resize cuts the buffer to the real path.
    previous.resize(GetCurrentDirectoryW(MAX_PATH, previous.data()));
    // The current folder belongs to the whole process, so this change would reach later tests if
    // it were not undone.
    ASSERT_TRUE(SetCurrentDirectoryW(toWide(root).c_str()));
    std::error_code error;
    const bool removed = files->removeNonEmptyDir("relative", error);
    // The old folder is restored before the checks and before the fixture cleans up, because
    // Windows does not delete a folder that is a process's current folder.
    SetCurrentDirectoryW(previous.c_str());
    EXPECT_TRUE(removed);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(present("relative"));
}

TEST_F(FileUtilsTest, MoveDirectoryContentsMovesEveryFileAndKeepsTheEmptiedFolders) {
    write("from\\a.txt", "a");
    write("from\\sub\\b.txt", "b");
    write("to\\a.txt", "old");
    std::error_code error;
    // The contents are merged into the destination: "to\a.txt" changes from "old" to "a", and
    // "to\sub" is created as needed. The source folders stay behind without their files.
    EXPECT_TRUE(files->moveDirectoryContents(path("from"), path("to"), error));
    EXPECT_FALSE(error);
    EXPECT_EQ(read("to\\a.txt"), "a");
    EXPECT_EQ(read("to\\sub\\b.txt"), "b");
    EXPECT_FALSE(present("from\\a.txt"));
    EXPECT_TRUE(files->dirExists(path("from\\sub")));
    // Unlike removeNonEmptyDir, a missing source sets the error code as well as returning false.
    EXPECT_FALSE(files->moveDirectoryContents(path("absent"), path("to"), error));
    EXPECT_TRUE(error);
}

// One row of starting contents and the expected answer. A row with copied set to true needs a
// source that is not null, because the test then compares the destination with that text.
struct CopyIfDifferentCase {
    const char* description;
    const char* source;       // null: missing
    const char* destination;  // null: missing
    bool copied;
};

class CopyFileIfDifferentTest : public FileUtilsTest, public testing::WithParamInterface<CopyIfDifferentCase> {};

TEST_P(CopyFileIfDifferentTest, CopiesOnlyWhenTheSizesDiffer) {
    const CopyIfDifferentCase& testCase = GetParam();
    // A null entry means the file is never written, which differs from an empty string, which
    // would make a file of zero bytes.
    if (testCase.source != nullptr) {
        write("source.txt", testCase.source);
    }
    if (testCase.destination != nullptr) {
        write("destination.txt", testCase.destination);
    }
    EXPECT_EQ(files->copyFileIfDifferent(path("source.txt"), path("destination.txt")), testCase.copied)
        << testCase.description;
    // Contents are checked as well as the result. For "abc" and "xyz", both three bytes long, no
    // copy takes place and the destination must still read "xyz".
    if (testCase.copied) {
        EXPECT_EQ(read("destination.txt"), testCase.source);
    } else if (testCase.destination != nullptr) {
        EXPECT_EQ(read("destination.txt"), testCase.destination);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CopyFileIfDifferentTest,
    testing::Values(CopyIfDifferentCase{"both missing", nullptr, nullptr, false},
                    CopyIfDifferentCase{"same size, other bytes", "abc", "xyz", false},
                    CopyIfDifferentCase{"other size", "abcd", "xyz", true},
                    CopyIfDifferentCase{"destination missing", "abc", nullptr, true}));

TEST_F(FileUtilsTest, CopyFileOverwritesTheDestination) {
    write("source.txt", "new");
    write("destination.txt", "old content");
    EXPECT_TRUE(files->copyFile(path("source.txt"), path("destination.txt")));
    // The old text is longer than the new one, 11 bytes against 3, so this also shows that no tail
    // of it remains.
    EXPECT_EQ(read("destination.txt"), "new");
    EXPECT_FALSE(files->copyFile(path("missing.txt"), path("other.txt")));
}

TEST_F(FileUtilsTest, CopyDirectoryReplacesTheDestinationTreeAndRefusesAFileSource) {
    write("source\\a.txt", "a");
    write("source\\sub\\b.txt", "b");
    write("destination\\stale.txt", "stale");
    EXPECT_TRUE(files->copyDirectory(path("source"), path("destination")));
    EXPECT_EQ(read("destination\\sub\\b.txt"), "b");
    // The destination is replaced rather than merged, so a file that exists only there disappears.
    EXPECT_FALSE(present("destination\\stale.txt"));

    write("plain.txt", "x");
    EXPECT_FALSE(files->copyDirectory(path("plain.txt"), path("made")));
    // A refused source must not leave an empty destination folder behind.
    EXPECT_FALSE(present("made"));

    // Missing parent folders of the destination are created on the way.
    EXPECT_TRUE(files->copyDirectory(path("source"), path("new\\level\\copy")));
    EXPECT_EQ(read("new\\level\\copy\\a.txt"), "a");
}

TEST_F(FileUtilsTest, DeleteAllFilesMatchesTheEndOfTheNameAndSkipsFolders) {
    write("x.tmp", "x");
    write("y.TMP", "y");
    write("x.tmp.bak", "x");
    makeFolder("z.tmp");
    // The pattern is compared with the end of the name, ignoring case. "x.tmp.bak" only contains
    // it, and "z.tmp" fits but is a folder, so both stay.
    files->deleteAllFiles(root, ".tmp");
    EXPECT_FALSE(present("x.tmp"));
    EXPECT_FALSE(present("y.TMP"));
    EXPECT_TRUE(present("x.tmp.bak"));
    EXPECT_TRUE(present("z.tmp"));
}

// The real service that notes every path it is asked to remove.
class RemovalNotingFileUtils : public FileUtils {
public:
    // Notes the path first, then deletes for real. The qualified call reaches the base version
    // instead of calling this override again. The using declaration below keeps the other
    // overloads visible, which this override would otherwise hide.
    bool remove(const std::string& path) override {
        removed.push_back(path);
        return FileUtils::remove(path);
    }
    using FileUtils::remove;
    std::vector<std::string> removed;
};

TEST_F(FileUtilsTest, DeleteAllFilesRemovesEachFileThroughRemove) {
    write("x.tmp", "x");
    write("kept.txt", "k");
    RemovalNotingFileUtils noting;
    // The count of one shows that the bulk delete goes through the virtual remove, and that
    // "kept.txt" is never passed to it.
    noting.deleteAllFiles(root, ".tmp");
    EXPECT_FALSE(present("x.tmp"));
    ASSERT_EQ(noting.removed.size(), 1u);
    EXPECT_EQ(toWide(noting.removed[0]), toWide(root + "\\x.tmp"));
}

TEST_F(FileUtilsTest, FileDetailsOfAFileAndOfAMissingPath) {
    write("five.bin", "12345");
    const FileDetails details = files->getFileDetails(path("five.bin"));
    EXPECT_TRUE(details.valid);
    EXPECT_EQ(details.size, 5);
    EXPECT_GT(details.modificationTime, 0);
    const FileDetails missing = files->getFileDetails(path("missing.bin"));
    EXPECT_FALSE(missing.valid);
    // A size of -1 sets a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(missing.size, -1);
    EXPECT_EQ(missing.creationTime, 0);
    EXPECT_EQ(missing.modificationTime, 0);
}

TEST_F(FileUtilsTest, TheTwoPlatformQueriesAnswerConstants) {
    EXPECT_FALSE(files->isPosixFileSystem());
    EXPECT_TRUE(files->isWindowsFileSystem());
}

// One call on the service and the operation names it should announce, in order. The root is handed
// in when the test runs, because the temporary folder does not exist yet when the table is built.
struct HookCase {
    const char* description;
    std::function<void(IFileUtils&, const std::string& root)> call;
    std::vector<std::string> expectedNames;
};

class OperationHookTest : public FileUtilsTest, public testing::WithParamInterface<HookCase> {};

TEST_P(OperationHookTest, AnnouncesEachFileSystemOperationByItsQualifiedName) {
    std::vector<std::string> names;
    // The hook is shared state and holds a reference to the local vector, so it has to be cleared
    // before the vector goes out of scope.
    fileOperationHook = [&names](const std::string& name) { names.push_back(name); };
    GetParam().call(*files, root);
    fileOperationHook = nullptr;
    EXPECT_EQ(names, GetParam().expectedNames) << GetParam().description;
}

// Inner calls are announced after the outer one. With the root already present, mkdirIfNotExists
// announces itself and then dirExists, and nothing more. Narrow and wide overloads share one name.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationHookTest,
    testing::Values(
        HookCase{"narrow exists", [](IFileUtils& f, const std::string& r) { f.exists(r); }, {"FileUtils::exists"}},
        HookCase{"wide remove", [](IFileUtils& f, const std::string& r) { f.remove(toWide(r + "\\x")); },
                 {"FileUtils::remove"}},
        HookCase{"mkdirIfNotExists asks dirExists",
                 [](IFileUtils& f, const std::string& r) { f.mkdirIfNotExists(r); },
                 {"FileUtils::mkdirIfNotExists", "FileUtils::dirExists"}},
        HookCase{"readLastLine of a missing file",
                 [](IFileUtils& f, const std::string& r) { f.readLastLine(r + "\\none"); },
                 {"FileUtils::readLastLine", "FileUtils::exists"}},
        HookCase{"download path", [](IFileUtils& f, const std::string& r) { f.getUniqueDownloadPath(r + "\\", "a"); },
                 {"FileUtils::getUniqueDownloadPath", "FileUtils::exists"}},
        HookCase{"path text is not announced",
                 [](IFileUtils& f, const std::string& r) {
                     // These calls only work on text, so the expected list is empty.
                     f.joinPath({r, "a"});
                     f.getFileExtension("a.txt");
                     f.getReadableSize(5);
                     f.isAbsolutePath(r);
                     f.combinePath(r, "b");
                 },
                 {}}));

}  // namespace

namespace {

using testing_support::FileUtilsTest;

TEST_F(FileUtilsTest, DeleteAllFilesLeavesANameThatOnlyBeginsWithThePattern) {
    write("x.tmpl", "x");
    write("y.tmp", "y");
    // A Windows wildcard search for "*.tmp" can also find "x.tmpl" through its short 8.3 name, so
    // the long name has to decide.
    files->deleteAllFiles(root, ".tmp");
    EXPECT_TRUE(present("x.tmpl"));
    EXPECT_FALSE(present("y.tmp"));
}

TEST_F(FileUtilsTest, FolderWithTrailingSeparatorsExists) {
    makeFolder("dir");
    // The separator must not hide an existing folder, in either the narrow or the wide form, nor
    // make a missing one appear.
    EXPECT_TRUE(files->dirExists(path("dir\\")));
    EXPECT_TRUE(files->exists(path("dir\\")));
    EXPECT_TRUE(files->exists(toWide(path("dir\\"))));
    EXPECT_FALSE(files->dirExists(path("missing\\")));
}

TEST_F(FileUtilsTest, FileDetailsOfAFolderNamedWithATrailingSeparator) {
    makeFolder("dir");
    // The folder gives valid details with or without the separator, while a missing folder stays
    // invalid.
    EXPECT_TRUE(files->getFileDetails(path("dir\\")).valid);
    EXPECT_TRUE(files->getFileDetails(path("dir")).valid);
    EXPECT_FALSE(files->getFileDetails(path("missing\\")).valid);
}

}  // namespace
