/*
 * Checks three helpers that work on values alone, so no file or folder is created. Two tables
 * drive the trailing-separator and name-pattern rules, one test run per row, and a plain test
 * covers the byte count.
 */
#include "FileUtils/FileNameRules.h"

#include <gtest/gtest.h>

namespace {

using fileutils_detail::nameMatchesPattern;
using fileutils_detail::readableByteCount;
using fileutils_detail::withoutTrailingSeparators;

struct TrailingSeparatorCase {
    const wchar_t* path;
    const wchar_t* forStat;
};

class TrailingSeparatorTest : public testing::TestWithParam<TrailingSeparatorCase> {};

TEST_P(TrailingSeparatorTest, StatGetsThePathWithoutTrailingSeparatorsExceptAtARoot) {
    EXPECT_EQ(withoutTrailingSeparators(GetParam().path), GetParam().forStat);
}

// A run of separators goes as a whole, so "C:\dir\\" becomes "C:\dir". The root "C:\" keeps its
// separator, because "C:" alone means the current folder of that drive.
INSTANTIATE_TEST_SUITE_P(
    Paths, TrailingSeparatorTest,
    testing::Values(TrailingSeparatorCase{L"C:\\dir\\", L"C:\\dir"}, TrailingSeparatorCase{L"C:\\dir\\\\", L"C:\\dir"},
                    TrailingSeparatorCase{L"C:\\dir/", L"C:\\dir"}, TrailingSeparatorCase{L"C:\\dir", L"C:\\dir"},
                    TrailingSeparatorCase{L"C:\\", L"C:\\"}, TrailingSeparatorCase{L"C:/", L"C:/"},
                    TrailingSeparatorCase{L"C:", L"C:"}, TrailingSeparatorCase{L"\\", L"\\"},
                    TrailingSeparatorCase{L"dir\\", L"dir"}, TrailingSeparatorCase{L"", L""}));

struct PatternCase {
    const wchar_t* name;
    const wchar_t* pattern;
    bool matches;
};

class NamePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(NamePatternTest, OnlyTheLongNameDecides) {
    EXPECT_EQ(nameMatchesPattern(GetParam().name, GetParam().pattern), GetParam().matches)
        << "name " << testing::PrintToString(std::wstring(GetParam().name));
}

// The pattern has to fit the end of the name, ignoring case. "?.log" accepts "a1.log" through its
// tail "1.log", but "a1.logs" ends differently and fails. An empty pattern accepts the name.
INSTANTIATE_TEST_SUITE_P(
    Names, NamePatternTest,
    testing::Values(PatternCase{L"y.tmp", L".tmp", true}, PatternCase{L"Y.TMP", L".tmp", true},
                    PatternCase{L"x.tmpl", L".tmp", false}, PatternCase{L"x.tmp.bak", L".tmp", false},
                    PatternCase{L"tmp", L".tmp", false}, PatternCase{L"anything", L"", true},
                    PatternCase{L"a1.log", L"?.log", true}, PatternCase{L"a1.logs", L"?.log", false},
                    PatternCase{L"a.log", L"*.log", true}));

TEST(ReadableByteCountTest, AFailedSizeQueryReadsNothing) {
    // The first argument is the status of the size query and the second the size it gave. A status
    // other than 0 gives 0 whatever the size, and a negative size also gives 0 rather than
    // wrapping to a huge unsigned count.
    EXPECT_EQ(readableByteCount(0, 10), 10u);
    EXPECT_EQ(readableByteCount(0, 0), 0u);
    EXPECT_EQ(readableByteCount(0, -1), 0u);
    EXPECT_EQ(readableByteCount(-1, 5), 0u);
    EXPECT_EQ(readableByteCount(7, 3), 0u);
}

}  // namespace
