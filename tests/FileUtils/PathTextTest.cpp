/*
 * Checks how the file service takes paths apart, joins them and words sizes, then how it picks a
 * download path. The text rules run from tables on one shared object and need no files. The
 * download tests use the temporary folder, because the chosen name depends on which names are
 * already taken there.
 */
#include "tests/FileUtils/FileUtilsTestSupport.h"

#include <regex>

namespace {

using testing_support::FileUtilsTest;

// Shared by the tests that need no folder, so they do without the fixture.
FileUtils pathText;

struct TextCase {
    std::string input;
    std::string expected;
};

class WithTrailingSeparatorTest : public testing::TestWithParam<TextCase> {};
TEST_P(WithTrailingSeparatorTest, AddsABackslashUnlessThereIsOne) {
    EXPECT_EQ(pathText.withTrailingSeparator(GetParam().input), GetParam().expected);
}
// Only a backslash counts as present: "C:/a/" still gains one, and an empty path becomes a single
// backslash.
INSTANTIATE_TEST_SUITE_P(Paths, WithTrailingSeparatorTest,
                         testing::Values(TextCase{"C:\\a\\", "C:\\a\\"}, TextCase{"C:\\a", "C:\\a\\"},
                                         TextCase{"C:/a/", "C:/a/\\"}, TextCase{"", "\\"}));

class DirectoryPartTest : public testing::TestWithParam<TextCase> {};
TEST_P(DirectoryPartTest, KeepsEverythingUpToTheLastSeparator) {
    EXPECT_EQ(pathText.getDirectoryPart(GetParam().input), GetParam().expected);
}
// Both kinds of slash count, and the last one is kept in the result. A bare file name has no
// folder part and gives an empty string.
INSTANTIATE_TEST_SUITE_P(Paths, DirectoryPartTest,
                         testing::Values(TextCase{"C:\\a\\b/c.txt", "C:\\a\\b/"}, TextCase{"C:\\a\\c.txt", "C:\\a\\"},
                                         TextCase{"c.txt", ""}));

class FileNamePartTest : public testing::TestWithParam<TextCase> {};
TEST_P(FileNamePartTest, KeepsEverythingAfterTheLastSeparator) {
    EXPECT_EQ(pathText.getFileNamePart(GetParam().input), GetParam().expected);
}
// The counterpart of the folder part: joined, the two give back the input. A path ending in a
// separator leaves an empty name.
INSTANTIATE_TEST_SUITE_P(Paths, FileNamePartTest,
                         testing::Values(TextCase{"C:\\a\\b/c.txt", "c.txt"}, TextCase{"c.txt", "c.txt"},
                                         TextCase{"C:\\a\\", ""}));

class FileExtensionTest : public testing::TestWithParam<TextCase> {};
TEST_P(FileExtensionTest, IsTheTextFromTheLastFullStop) {
    EXPECT_EQ(pathText.getFileExtension(GetParam().input), GetParam().expected);
}
// A full stop with nothing after it gives an empty extension. The search covers the whole path, so
// a full stop in a folder name counts when the file name has none.
INSTANTIATE_TEST_SUITE_P(Paths, FileExtensionTest,
                         testing::Values(TextCase{"archive.tar.gz", ".gz"}, TextCase{"name.", ""},
                                         TextCase{"noextension", ""}, TextCase{"C:\\v1.2\\readme", ".2\\readme"}));

class StripExtensionTest : public testing::TestWithParam<TextCase> {};
TEST_P(StripExtensionTest, RemovesTheTextFromTheLastFullStop) {
    EXPECT_EQ(pathText.stripExtension(GetParam().input), GetParam().expected);
}
// "name." stays whole, in step with getFileExtension, which finds no extension there.
INSTANTIATE_TEST_SUITE_P(Paths, StripExtensionTest,
                         testing::Values(TextCase{"archive.tar.gz", "archive.tar"}, TextCase{"name.", "name."},
                                         TextCase{"plain", "plain"}));

TEST(PathJoinTest, JoinsWithOneBackslashBetweenNeighbours) {
    EXPECT_EQ(pathText.joinPath({}), "");
    EXPECT_EQ(pathText.joinPath({"only"}), "only");
    EXPECT_EQ(pathText.joinPath({"C:", "a", "b.txt"}), "C:\\a\\b.txt");
    EXPECT_EQ(pathText.joinPathW({L"C:", L"a"}), L"C:\\a");
    // The separator is added without looking at the first part, so one that already ends in a
    // backslash yields two.
    EXPECT_EQ(pathText.combinePath("C:\\a\\", "b"), "C:\\a\\\\b");
    EXPECT_EQ(pathText.getPathSeparator(), "\\");
}

struct AbsoluteCase {
    const char* path;
    bool absolute;
};

class IsAbsolutePathTest : public testing::TestWithParam<AbsoluteCase> {};
TEST_P(IsAbsolutePathTest, NeedsADriveWithSeparatorOrANetworkRoot) {
    EXPECT_EQ(pathText.isAbsolutePath(GetParam().path), GetParam().absolute) << GetParam().path;
}
// "C:" depends on the current folder of that drive and "\x" on the current drive, so neither is
// absolute.
INSTANTIATE_TEST_SUITE_P(Paths, IsAbsolutePathTest,
                         testing::Values(AbsoluteCase{"C:\\", true}, AbsoluteCase{"C:/x", true},
                                         AbsoluteCase{"C:", false}, AbsoluteCase{"\\x", false},
                                         AbsoluteCase{"relative", false}));

struct ReadableSizeCase {
    std::int64_t bytes;
    const char* text;
};

class ReadableSizeTest : public testing::TestWithParam<ReadableSizeCase> {};
TEST_P(ReadableSizeTest, NamesTheSizeInTheLargestFittingUnit) {
    EXPECT_EQ(pathText.getReadableSize(GetParam().bytes), GetParam().text);
}
// A unit is left only once its limit is exceeded: 1024 is still in bytes and 1048576 is "1024 KB",
// while one byte more gives "1.0 MB". Kilobytes are rounded to whole numbers, so 1536 (1.5 KB)
// reads "2 KB". GB is the largest unit, and zero or negative sizes give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadableSizeTest,
    testing::Values(ReadableSizeCase{0, ""}, ReadableSizeCase{-5, ""}, ReadableSizeCase{1, "1 bytes"},
                    ReadableSizeCase{1024, "1024 bytes"}, ReadableSizeCase{1536, "2 KB"},
                    ReadableSizeCase{1048576, "1024 KB"}, ReadableSizeCase{1048577, "1.0 MB"},
                    ReadableSizeCase{1572864, "1.5 MB"}, ReadableSizeCase{5LL * 1024 * 1024 * 1024 * 1024, "5120.0 GB"}));

TEST_F(FileUtilsTest, UniqueDownloadPathSanitisesTheNameAndCountsTakenNames) {
    // Hides the fixture member of the same name. It ends in a backslash, as the expected paths are
    // this text followed directly by the file name.
    const std::string folder = root + "\\";
    EXPECT_EQ(files->getUniqueDownloadPath(folder, "re:port?.pdf"), folder + "re_port_.pdf");
    write("re_port_.pdf", "x");
    // The counter is tried on the cleaned name and goes before the extension.
    EXPECT_EQ(files->getUniqueDownloadPath(folder, "re:port?.pdf"), folder + "re_port_(1).pdf");
    EXPECT_EQ(files->getUniqueDownloadPath(folder, "a\\b/c*d\"e<f>g|h.txt"), folder + "a_b_c_d_e_f_g_h.txt");
    EXPECT_EQ(files->getUniqueDownloadPath(folder, ".profile"), folder + ".profile");
}

TEST_F(FileUtilsTest, UniqueDownloadPathGivesThePlainNameAfterNinetyNineTakenCandidates) {
    const std::string folder = root + "\\";
    write("setup.exe", "x");
    // The plain name and the counters 1 to 98 make 99 taken candidates. The search then gives up
    // and returns the plain name, so a caller can receive the path of an existing file.
    for (int attempt = 1; attempt < 99; ++attempt) {
        write("setup(" + std::to_string(attempt) + ").exe", "x");
    }
    EXPECT_EQ(files->getUniqueDownloadPath(folder, "setup.exe"), folder + "setup.exe");
}

struct TaggedNameCase {
    const char* description;
    const char* fileName;
    const char* expectedName;
};

class TaggedDownloadPathTest : public FileUtilsTest, public testing::WithParamInterface<TaggedNameCase> {};

TEST_P(TaggedDownloadPathTest, ReplacesAnEarlierGuidTagWithTheNewOne) {
    const std::string folder = root + "\\";
    // An underscore, the tag and the suffix go before the extension, which turns "Setup.exe" into
    // "Setup_TAG-s.exe".
    EXPECT_EQ(files->getUniqueDownloadPath(folder, GetParam().fileName, "TAG", "-s"),
              folder + GetParam().expectedName)
        << GetParam().description;
}

// An earlier tag is an underscore followed by a GUID, with or without braces. Extra digits and a
// counter after it go too, so "ab12(3)" leaves nothing behind. Without the underscore the GUID
// counts as part of the name and stays.
INSTANTIATE_TEST_SUITE_P(
    Names, TaggedDownloadPathTest,
    testing::Values(
        TaggedNameCase{"plain name", "Setup.exe", "Setup_TAG-s.exe"},
        TaggedNameCase{"braced GUID", "Setup_{0123abcd-4567-89ab-cdef-0123456789AB}.exe", "Setup_TAG-s.exe"},
        TaggedNameCase{"bare GUID with digits and counter",
                       "Setup_0123abcd-4567-89ab-cdef-0123456789ab12(3).exe", "Setup_TAG-s.exe"},
        TaggedNameCase{"GUID without underscore stays", "Setup{0123abcd-4567-89ab-cdef-0123456789ab}.exe",
                       "Setup{0123abcd-4567-89ab-cdef-0123456789ab}_TAG-s.exe"},
        TaggedNameCase{"not a GUID", "Setup_0123.exe", "Setup_0123_TAG-s.exe"}));

TEST_F(FileUtilsTest, TaggedDownloadPathCountsTakenNames) {
    const std::string folder = root + "\\";
    write("Setup_TAG-s.exe", "x");
    // The counter follows the suffix, so the tag stays intact.
    EXPECT_EQ(files->getUniqueDownloadPath(folder, "Setup.exe", "TAG", "-s"), folder + "Setup_TAG-s(1).exe");
}

}  // namespace
