/*
 * Checks version comparison, two ways of reading a program's product version, and the signature
 * checks on an unsigned program. The comparison is table driven: one parameterised test runs for
 * each VersionCase. The reading tests stamp known numbers into a copy of the running test program
 * inside a temporary folder, so the program itself stays unchanged. getFileProductVersion, which
 * takes a path, is the yardstick for getOpenFileProductVersion, which takes an open handle.
 */
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/handover/FileSignature.h"
#include "uninstaller/handover/ProductVersion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct VersionCase {
    const char* candidate;
    const char* current;
    bool newer;
};

class IsVersionNewer : public ::testing::TestWithParam<VersionCase> {};

TEST_P(IsVersionNewer, ComparesPieceByPiece) {
    EXPECT_EQ(isVersionNewer(GetParam().candidate, GetParam().current), GetParam().newer)
        << GetParam().candidate << " against " << GetParam().current;
}

INSTANTIATE_TEST_SUITE_P(Table, IsVersionNewer,
                         ::testing::Values(VersionCase{"1.2.10.0", "1.2.9.9", true},
                                           VersionCase{"1.2", "1.2", false},
                                           VersionCase{"1.2.0", "1.2", true},
                                           VersionCase{"1.x", "1.0", false},
                                           VersionCase{"2.x", "1.0", true},
                                           VersionCase{"1.2.3.4", "1.2.3.4", false},
                                           VersionCase{"1.2.3.3", "1.2.3.4", false},
                                           VersionCase{"0.0.0.0", "1.0.0.0", false},
                                           VersionCase{"1.0.0.0", "0.0.0.0", true},
                                           VersionCase{"1..0", "1.0.0", false},
                                           VersionCase{"99999999999.0", "1.0", false},
                                           VersionCase{"", "1.0", false}));

TEST(GetFileProductVersion, ReadsTheFourProductVersionWords) {
    testing_support::TempFolder folder;
    const std::wstring copy = folder.child(L"stamped.exe");
    ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), copy.c_str(), FALSE));
    // 65535 is the largest 16-bit version word, so a reader that took the words as signed would
    // fail here.
    ASSERT_TRUE(engine_testing::stampProductVersion(copy, 1, 2, 10, 65535));
    EXPECT_EQ(getFileProductVersion(copy), "1.2.10.65535");
}

TEST(GetFileProductVersion, IsZeroWithoutAVersionResource) {
    testing_support::TempFolder folder;
    testing_support::writeTextFile(folder.child(L"plain.exe"), "not a program");
    EXPECT_EQ(getFileProductVersion(folder.child(L"plain.exe")), "0.0.0.0");
    EXPECT_EQ(getFileProductVersion(folder.child(L"missing.exe")), "0.0.0.0");
}

std::string versionThroughHandle(const std::wstring& path) {
    common::UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // "no file" equals no version text, so a failed open shows up as a mismatch and is not
    // mistaken for 0.0.0.0.
    return file ? getOpenFileProductVersion(file.get()) : "no file";
}

// The handle reader walks the file's own headers; it must agree with Windows' reader on real
// programs and find nothing, without reading out of bounds, in damaged ones.
TEST(GetOpenFileProductVersion, AgreesWithTheSystemsReaderAndSurvivesDamagedFiles) {
    testing_support::TempFolder folder;
    const std::wstring stamped = folder.child(L"stamped.exe");
    ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), stamped.c_str(), FALSE));
    ASSERT_TRUE(engine_testing::stampProductVersion(stamped, 7, 0, 65535, 3));
    testing_support::writeTextFile(folder.child(L"plain.exe"), "MZ not a program");
    testing_support::writeTextFile(folder.child(L"empty.exe"), "");
    const std::string image = testing_support::readTextFile(stamped);
    // 64 bytes keep just the DOS header, whose offset to the PE header then points past the end of
    // the file. The longer cuts break off later structures, down to the last 16 bytes.
    for (const size_t length : {size_t{64}, size_t{1024}, image.size() / 2, image.size() - 16}) {
        const std::wstring cut = folder.child(L"cut" + std::to_wstring(length) + L".exe");
        testing_support::writeTextFile(cut, image.substr(0, length));
        EXPECT_EQ(versionThroughHandle(cut), getFileProductVersion(cut)) << length;
    }
    struct Case {
        std::wstring path;
        std::string expected;
    };
    const Case cases[] = {{stamped, "7.0.65535.3"},
                          {engine_testing::ownExePath(), getFileProductVersion(engine_testing::ownExePath())},
                          {folder.child(L"plain.exe"), "0.0.0.0"},
                          {folder.child(L"empty.exe"), "0.0.0.0"}};
    for (const Case& testCase : cases) {
        EXPECT_EQ(versionThroughHandle(testCase.path), testCase.expected) << toNarrow(testCase.path);
    }
    // Ties the yardstick to a known number, so the two readers cannot pass by agreeing on a wrong
    // one.
    EXPECT_EQ(getFileProductVersion(stamped), "7.0.65535.3");
}

TEST(VerifyFileSignature, RefusesUnsignedAndUnnamedFiles) {
    EXPECT_FALSE(verifyFileSignature(engine_testing::ownExePath()));
    EXPECT_FALSE(verifyFileSignature(L""));
    EXPECT_TRUE(readTrustedSignerSubject(engine_testing::ownExePath()).empty());
    // Even a file compared with itself is refused: without a signer there is no publisher to
    // match.
    EXPECT_FALSE(isSignedBySamePublisher(engine_testing::ownExePath(), engine_testing::ownExePath()));
}

}  // namespace
