#include "tests/FileUtils/FileUtilsTestSupport.h"

#include <windows.h>

namespace {

using testing_support::FileUtilsTest;

struct LineReadCase {
    const char* description;
    std::string content;
    int lineNumber;
    std::string expectedLine;
};

class ReadSpecifiedLineTest : public FileUtilsTest, public testing::WithParamInterface<LineReadCase> {};

TEST_P(ReadSpecifiedLineTest, ReturnsTheNumberedLine) {
    write("lines.txt", GetParam().content);
    EXPECT_EQ(files->readSpecifiedLine(path("lines.txt"), GetParam().lineNumber), GetParam().expectedLine)
        << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadSpecifiedLineTest,
    testing::Values(LineReadCase{"second line", "one\r\ntwo\r\nthree\r\n", 2, "two"},
                    LineReadCase{"past the end after a final line end", "one\r\ntwo\r\nthree\r\n", 4, ""},
                    LineReadCase{"past the end without a final line end", "one\r\ntwo\r\nthree", 4, "three"},
                    LineReadCase{"line zero", "one\r\n", 0, ""}, LineReadCase{"negative line", "one\r\n", -1, ""},
                    LineReadCase{"first line", "one\ntwo\n", 1, "one"}));

struct LastLineCase {
    const char* description;
    std::string content;
    std::string expectedLine;
};

class ReadLastLineTest : public FileUtilsTest, public testing::WithParamInterface<LastLineCase> {};

TEST_P(ReadLastLineTest, ReturnsTheLineAfterTheLastLineEndBeforeTheTail) {
    write("lines.txt", GetParam().content);
    EXPECT_EQ(files->readLastLine(path("lines.txt")), GetParam().expectedLine) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadLastLineTest,
                         testing::Values(LastLineCase{"three CR LF lines", "one\r\ntwo\r\nthree\r\n", "three"},
                                         LastLineCase{"one line", "single line\r\n", ""},
                                         LastLineCase{"fewer than three bytes", "ab", ""},
                                         LastLineCase{"short first line with LF ends", "a\nsecond\n", "second"}));

TEST_F(FileUtilsTest, ReadFirstLineAndReadAllLinesDropTheLineEnds) {
    write("lines.txt", "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(files->readFirstLine(path("lines.txt")), "one");
    std::vector<std::string> lines = {"kept", "also kept"};
    files->readAllLines(path("lines.txt"), lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "also kept", "one", "two", "three"}));
    EXPECT_EQ(files->readFirstLine(path("missing.txt")), "");
}

TEST_F(FileUtilsTest, ReadAllLinesKeepsAFinalLineWithoutLineEnd) {
    write("lines.txt", "one\ntwo");
    std::vector<std::string> lines;
    files->readAllLines(path("lines.txt"), lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST_F(FileUtilsTest, WritingLinesStoresCrLf) {
    EXPECT_TRUE(files->writeOneLine(path("one.txt"), "abc"));
    EXPECT_EQ(files->getFileSize(path("one.txt")), 5);
    EXPECT_TRUE(files->writeAllLines(path("all.txt"), {"a", "b"}));
    EXPECT_EQ(read("all.txt"), "a\r\nb\r\n");
    EXPECT_FALSE(files->writeOneLine(path("missing\\one.txt"), "abc"));
    EXPECT_FALSE(files->writeAllLines(path("missing\\all.txt"), {"a"}));
}

struct SizeCase {
    const char* description;
    const char* content;  // null: missing file
    std::int64_t size;
    bool accessible;
};

class FileSizeTest : public FileUtilsTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizeTest, SizeAndAccessibility) {
    if (GetParam().content != nullptr) {
        write("file.bin", GetParam().content);
    }
    EXPECT_EQ(files->getFileSize(path("file.bin")), GetParam().size) << GetParam().description;
    EXPECT_EQ(files->accessible(path("file.bin")), GetParam().accessible) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(Files, FileSizeTest,
                         testing::Values(SizeCase{"missing", nullptr, -1, false}, SizeCase{"empty", "", 0, true},
                                         SizeCase{"five bytes", "12345", 5, true}));

struct FirstBytesCase {
    std::uint32_t count;
    bool readable;
};

class CanReadFirstBytesTest : public FileUtilsTest, public testing::WithParamInterface<FirstBytesCase> {};

TEST_P(CanReadFirstBytesTest, TrueOnlyWhenTheFileHoldsThatMany) {
    write("five.bin", "12345");
    EXPECT_EQ(files->canReadFirstBytes(path("five.bin"), GetParam().count), GetParam().readable);
    EXPECT_FALSE(files->canReadFirstBytes(path("missing.bin"), GetParam().count));
}

INSTANTIATE_TEST_SUITE_P(Counts, CanReadFirstBytesTest,
                         testing::Values(FirstBytesCase{0, true}, FirstBytesCase{5, true}, FirstBytesCase{10, false}));

TEST_F(FileUtilsTest, BytesAreWrittenAndReadUntranslated) {
    const std::string bytes("a\nb\r\n\0z", 7);
    EXPECT_TRUE(files->writeAllBytes(path("data.bin"), bytes.data(), static_cast<int>(bytes.size()), nullptr));
    EXPECT_EQ(read("data.bin"), bytes);
    const std::vector<char> readBack = files->readAllBytes(path("data.bin"));
    EXPECT_EQ(std::string(readBack.begin(), readBack.end()), bytes);
    EXPECT_TRUE(files->readAllBytes(path("missing.bin")).empty());
}

TEST_F(FileUtilsTest, WriteAllBytesIntoAMissingFolderReportsTheFailedOpenOnce) {
    std::vector<std::pair<std::int32_t, std::int32_t>> reports;
    const bool written = files->writeAllBytes(path("missing\\data.bin"), "x", 1,
                                              [&reports](std::int32_t state, std::int32_t error) {
                                                  reports.emplace_back(state, error);
                                              });
    EXPECT_FALSE(written);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 2);
    EXPECT_EQ(reports[0].second, ERROR_PATH_NOT_FOUND);
}

}  // namespace

namespace {

using testing_support::FileUtilsTest;

// Small writes stay in the stream's buffer and fail only when it is flushed at close; a device
// that is always full shows it.
TEST_F(FileUtilsTest, WriteAllBytesReportsDataThatFailsAtClose) {
    std::vector<std::int32_t> states;
    files->writeAllBytes("Z:\\dev\\full", "abc", 3,
                         [&states](std::int32_t state, std::int32_t) { states.push_back(state); });
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0] & (2 | 4), 0);
}

}  // namespace
