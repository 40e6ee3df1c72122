/*
 * Checks how KeptFiles recognizes files that a removal has to spare. Each test creates real files
 * in a temporary folder, adds a path and then asks about other paths: holdsPath and holds for the
 * file itself, leadsToOne for the folders above it. The file must exist when it is added, since a
 * missing one leaves the set empty.
 */
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/removal/KeptFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using testing_support::TempFolder;
using testing_support::createFolders;
using testing_support::writeTextFile;

// Gives an empty string when the call fails, for instance because the path does not exist, so
// callers need the file or folder in place first. On success the length excludes the terminating
// null.
std::wstring shortPathOf(const std::wstring& path) {
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    return length == 0 ? std::wstring() : std::wstring(buffer.data(), length);
}

// A kept file is known by what it is, however it is named, and a file of the same size and
// content elsewhere is not it.
TEST(KeptFiles, AKeptFileIsKnownUnderEveryNameAndOnlyItIs) {
    TempFolder root;
    const std::wstring kept = root.child(L"Brant Ember Long Folder\\nested\\TalvoUninstaller.exe");
    const std::wstring twin = root.child(L"Brant Ember Long Folder\\twin\\TalvoUninstaller.exe");
    // Both files hold the same seven bytes, so neither size nor content can tell them apart.
    writeTextFile(kept, "program");
    writeTextFile(twin, "program");
    KeptFiles files;
    files.add(kept);
    ASSERT_FALSE(files.empty());

    struct Case {
        const char* name;
        std::wstring path;
        bool expected;
    };
    const std::vector<Case> cases{
        {"as added", kept, true},
        {"in other case", toLowerAscii(kept), true},
        {"extended-length form", toExtendedLengthPath(kept), true},
        {"short form", shortPathOf(kept), true},
        {"a twin elsewhere", twin, false},
        {"a missing file", root.child(L"missing.exe"), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_FALSE(testCase.path.empty());
        EXPECT_EQ(files.holdsPath(testCase.path), testCase.expected);
        // The size passed is that of "program", 7 bytes. The twin has it too and is still refused,
        // so a matching size alone is not enough.
        EXPECT_EQ(files.holds(testCase.path, 7), testCase.expected);
    }
    // The path is right but 8 is no kept size, so the answer is no.
    EXPECT_FALSE(files.holds(kept, 8)) << "only a file of a kept size is looked at";
}

TEST(KeptFiles, TheFoldersOnTheWayLeadToAKeptFileAndTheirNeighboursDoNot) {
    TempFolder root;
    const std::wstring kept = root.child(L"Product\\nested\\TalvoUninstaller.exe");
    writeTextFile(kept, "program");
    // A sibling of the folder on the way: it shares the parent Product, yet holds no kept file.
    createFolders(root.child(L"Product\\cache"));
    KeptFiles files;
    files.add(kept);
    EXPECT_TRUE(files.leadsToOne(root.child(L"Product\\nested")));
    EXPECT_TRUE(files.leadsToOne(shortPathOf(root.child(L"Product\\nested"))));
    EXPECT_TRUE(files.leadsToOne(root.child(L"Product")));
    EXPECT_FALSE(files.leadsToOne(root.child(L"Product\\cache")));
    EXPECT_FALSE(files.leadsToOne(root.child(L"Product\\missing")));
}

TEST(KeptFiles, NothingIsKeptOfAFileThatIsNotThere) {
    TempFolder root;
    KeptFiles files;
    files.add(root.child(L"missing.exe"));
    EXPECT_TRUE(files.empty());
    // The missing file would have been directly in this folder, but an empty set makes no folder
    // lead anywhere.
    EXPECT_FALSE(files.leadsToOne(root.path()));
}

}  // namespace
