#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/FileSignature.h"
#include "uninstaller/ProductVersion.h"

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
    ASSERT_TRUE(engine_testing::stampProductVersion(copy, 1, 2, 10, 65535));
    EXPECT_EQ(getFileProductVersion(copy), "1.2.10.65535");
}

TEST(GetFileProductVersion, IsZeroWithoutAVersionResource) {
    testing_support::TempFolder folder;
    testing_support::writeTextFile(folder.child(L"plain.exe"), "not a program");
    EXPECT_EQ(getFileProductVersion(folder.child(L"plain.exe")), "0.0.0.0");
    EXPECT_EQ(getFileProductVersion(folder.child(L"missing.exe")), "0.0.0.0");
}

TEST(VerifyFileSignature, RefusesUnsignedAndUnnamedFiles) {
    EXPECT_FALSE(verifyFileSignature(engine_testing::ownExePath()));
    EXPECT_FALSE(verifyFileSignature(L""));
    EXPECT_TRUE(readTrustedSignerSubject(engine_testing::ownExePath()).empty());
    EXPECT_FALSE(isSignedBySamePublisher(engine_testing::ownExePath(), engine_testing::ownExePath()));
}

}  // namespace
