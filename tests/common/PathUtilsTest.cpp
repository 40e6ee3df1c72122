/*
 * Checks the wide-string path helpers and the loading of system libraries. Tables cover the rules
 * that look only at text, while the remaining tests ask the running Windows system and so compare
 * with its own answers or with general properties instead of fixed paths.
 */
#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/SystemLibrary.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

struct PathPiecesCase {
    std::wstring path;
    std::wstring parent;
    std::wstring fileName;
};

class PathPieces : public ::testing::TestWithParam<PathPiecesCase> {};

TEST_P(PathPieces, SplitAtTheLastBackslashOnly) {
    EXPECT_EQ(getParentPath(GetParam().path), GetParam().parent);
    EXPECT_EQ(getFileName(GetParam().path), GetParam().fileName);
}

// Only a backslash splits. Without one, as in "b.exe" or "C:/a/b.exe", both parts are empty, so
// the file name is not the whole input. "\b" has an empty parent but does have a name.
INSTANTIATE_TEST_SUITE_P(Cases, PathPieces,
                         ::testing::Values(PathPiecesCase{L"C:\\a\\b.exe", L"C:\\a", L"b.exe"},
                                           PathPiecesCase{L"b.exe", L"", L""}, PathPiecesCase{L"", L"", L""},
                                           PathPiecesCase{L"C:\\a\\", L"C:\\a", L""},
                                           PathPiecesCase{L"C:/a/b.exe", L"", L""},
                                           PathPiecesCase{L"\\b", L"", L"b"}));

struct BackslashCase {
    std::wstring path;
    std::wstring trimmed;
    std::wstring ensured;
};

class TrailingBackslash : public ::testing::TestWithParam<BackslashCase> {};

TEST_P(TrailingBackslash, TrimsOneAndEnsuresOne) {
    EXPECT_EQ(trimTrailingBackslash(GetParam().path), GetParam().trimmed);
    EXPECT_EQ(ensureTrailingBackslash(GetParam().path), GetParam().ensured);
}

// Trimming takes off one backslash: "C:\X\\" becomes "C:\X\". Ensuring adds one only if the path
// does not end in one, so an empty path becomes "\".
INSTANTIATE_TEST_SUITE_P(Cases, TrailingBackslash,
                         ::testing::Values(BackslashCase{L"C:\\X\\", L"C:\\X", L"C:\\X\\"},
                                           BackslashCase{L"C:\\X\\\\", L"C:\\X\\", L"C:\\X\\\\"},
                                           BackslashCase{L"C:\\X", L"C:\\X", L"C:\\X\\"},
                                           BackslashCase{L"", L"", L"\\"}));

struct SafePathCase {
    std::wstring path;
    bool safe;
};

class SafePath : public ::testing::TestWithParam<SafePathCase> {};

TEST_P(SafePath, RefusesEveryUnsafeFragment) { EXPECT_EQ(isSafePath(GetParam().path), GetParam().safe); }

// Refused are the empty path, "..", the forward slash and the characters < > " | ? and *. Single
// full stops are accepted, as in "C:\a.b.c".
INSTANTIATE_TEST_SUITE_P(Cases, SafePath,
                         ::testing::Values(SafePathCase{L"C:\\windows\\system32\\user32.dll", true},
                                           SafePathCase{L"", false}, SafePathCase{L"C:\\a\\..\\b", false},
                                           SafePathCase{L"C:\\a<b", false}, SafePathCase{L"C:\\a>b", false},
                                           SafePathCase{L"C:\\a\"b", false}, SafePathCase{L"C:/a", false},
                                           SafePathCase{L"C:\\a|b", false}, SafePathCase{L"C:\\a?", false},
                                           SafePathCase{L"C:\\a*", false}, SafePathCase{L"C:\\a.b.c", true}));

TEST(SystemLibrary, LoadsAKnownLibraryFromSystem32) {
    common::UniqueModule module(loadSystemLibrary(L"version.dll"));
    ASSERT_TRUE(module);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module.get(), path, MAX_PATH);
    // Compares the path the module was really loaded from, ignoring case because Windows file
    // names do.
    EXPECT_EQ(_wcsicmp(path, (getSystemFolder() + L"\\version.dll").c_str()), 0);
}

TEST(SystemLibrary, RefusesNamesThatLeaveTheSystemFolder) {
    for (const wchar_t* name : {L"..\\version.dll", L"sub/version.dll", L"a..dll", L"version.dll|x"}) {
        // Cleared first, because an error left by an earlier call would otherwise spoil the check
        // for 0 below.
        SetLastError(0);
        EXPECT_EQ(loadSystemLibrary(name), nullptr) << name;
        // Refused before any load was tried.
        EXPECT_EQ(GetLastError(), 0u) << name;
    }
}

TEST(SpecialFolders, NameTheKnownFolders) {
    EXPECT_FALSE(getSpecialFolderPath(CSIDL_LOCAL_APPDATA).empty());
    // Two separate ways of asking for the system folder have to agree.
    EXPECT_EQ(_wcsicmp(getSpecialFolderPath(CSIDL_SYSTEM).c_str(), getSystemFolder().c_str()), 0);
    // A number that leads to no folder gives an empty string.
    EXPECT_TRUE(getSpecialFolderPath(0x7FFF).empty());
}

TEST(TempPath, EndsWithBackslash) {
    const std::wstring temp = getTempPath();
    // Stops the test here if the path is empty, because back() on an empty string is undefined.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
}

TEST(ModulePath, IsTheRunningProgram) {
    const std::wstring path = getModulePath();
    // The folder varies between machines, so only the program name is looked for. Renaming the
    // test program means changing this text too.
    EXPECT_NE(path.find(L"tests_common"), std::wstring::npos);
}

}  // namespace
