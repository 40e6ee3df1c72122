/*
 * Checks the opening of a folder at or below a user's profile, which yields a held handle or a
 * result saying why there is none. Each test works in a scratch tree with the profile at Users\bob
 * and a Windows folder beside Users as the place that must not be reached. The tests go from a
 * plain open, through a link found on the way and a path swapped after the open, to a table of
 * refused paths.
 */
#include "uninstaller/profiles/ProfileFolderOpening.h"

#include "FileUtils/HandleAccess.h"
#include "FileUtils/RemovalPlan.h"
#include "common/StringUtils.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnixLinks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using profiles::FolderOpening;
using profiles::openFolderBelowProfile;

class ProfileFolderOpeningTest : public ::testing::Test {
protected:
    // Both trees hold a folder named Brant Ember, so a path led through a link to Windows still
    // finds the name it looks for. An entered link therefore shows up as a wrong result and not as
    // a missing folder.
    void SetUp() override {
        testing_support::createFolders(profile + L"\\AppData\\Local\\Programs\\Brant Ember");
        testing_support::createFolders(outside + L"\\Brant Ember");
        testing_support::writeTextFile(outside + L"\\Brant Ember\\system.dll", "not the user's");
    }

    // Declared first because the two paths below are built from it as the fixture is constructed.
    testing_support::TempFolder root;
    std::wstring profile = root.child(L"Users\\bob");
    std::wstring outside = root.child(L"Windows");
};

TEST_F(ProfileFolderOpeningTest, AFolderBelowTheProfileIsHeldOpen) {
    const profiles::OpenedFolder opened = openFolderBelowProfile(profile, profile + L"\\AppData\\Local\\Programs\\Brant Ember");

    ASSERT_EQ(opened.result, FolderOpening::Opened);
    ASSERT_TRUE(opened.folder);
    DWORD error = ERROR_SUCCESS;
    // A second handle, opened by plain path, gives a final name to compare with, so both names
    // come from handles and not from the text of the request.
    const common::UniqueHandle byPath = handle_access::openFolderByPath(profile + L"\\AppData\\Local\\Programs\\Brant Ember", error);
    EXPECT_TRUE(handle_access::sameEntryPath(opened.finalPath, handle_access::finalPathOf(byPath.get())))
        << toNarrow(opened.finalPath);
    EXPECT_TRUE(handle_access::handleIsAt(opened.folder.get(), opened.finalPath));

    // The profile folder counts as its own descendant, and a trailing backslash on the profile
    // argument makes no difference.
    const profiles::OpenedFolder itself = openFolderBelowProfile(profile + L"\\", profile);
    EXPECT_EQ(itself.result, FolderOpening::Opened);
}

TEST_F(ProfileFolderOpeningTest, AFolderLinkOnTheWayIsReportedAndNotEntered) {
    // The real folder has to go first, as the link takes over its name.
    testing_support::removeTreeForTest(profile + L"\\AppData\\Local\\Programs");
    // AppData\Local\Programs -> the "Windows" folder beside the profiles.
    ASSERT_TRUE(testing_support::createUnixSymlink(profile + L"\\AppData\\Local", L"../../../../Windows", L"Programs"));
    // Shows that the link works: system.dll was written only below the outside folder, so it can
    // be seen here only through the link.
    ASSERT_TRUE(testing_support::pathExists(profile + L"\\AppData\\Local\\Programs\\Brant Ember\\system.dll"));

    // The link is met once in the middle of the path and once as its last part. Both times the
    // reported link is the link's own path, not the path asked for.
    for (const std::wstring& path : {profile + L"\\AppData\\Local\\Programs\\Brant Ember",
                                     profile + L"\\AppData\\Local\\Programs"}) {
        const profiles::OpenedFolder opened = openFolderBelowProfile(profile, path);
        EXPECT_EQ(opened.result, FolderOpening::LinkOnTheWay) << toNarrow(path);
        EXPECT_FALSE(opened.folder);
        EXPECT_EQ(toNarrow(opened.link), toNarrow(profile + L"\\AppData\\Local\\Programs"));
    }
}

TEST_F(ProfileFolderOpeningTest, ATreePlannedFromTheHeldFolderStaysThereWhenItsPathIsSwappedForALink) {
    const std::wstring local = profile + L"\\AppData\\Local";
    // client.exe exists only in the real tree and system.dll only in the link's target, so a
    // planned file's name tells which tree it came from.
    testing_support::writeTextFile(local + L"\\Programs\\Brant Ember\\client.exe", "client");
    profiles::OpenedFolder opened = openFolderBelowProfile(profile, local + L"\\Programs");
    ASSERT_EQ(opened.result, FolderOpening::Opened);

    // The user swaps the folder for a link to elsewhere between the check and the removal.
    ASSERT_TRUE(MoveFileW((local + L"\\Programs").c_str(), (local + L"\\Programs.old").c_str()));
    // The target is read from the folder holding the link: four steps up from Local pass AppData,
    // bob and Users and end at the scratch root, where Windows lies.
    ASSERT_TRUE(testing_support::createUnixSymlink(local, L"../../../../Windows", L"Programs"));

    // The plan takes over the held handle and a name relative to it, so the caller hands it no
    // full path that could now lead through the link.
    const handle_access::RemovalPlan plan = handle_access::planTreeRemovalIn(std::move(opened.folder), L"Brant Ember");

    ASSERT_EQ(plan.error, static_cast<DWORD>(ERROR_SUCCESS));
    // Nothing of the link's target is planned. Windows names the held folder by its new name
    // and the plan stays in it; Wine keeps the old name, which now leads through the link, so
    // the tree is left as leading elsewhere.
    for (const handle_access::PlannedEntry& file : plan.files) {
        EXPECT_EQ(file.name, L"client.exe");
    }
    // One entry is expected either way, client.exe among the files or the tree among those leading
    // elsewhere. Without this check an empty plan would pass the loop above.
    EXPECT_EQ(plan.files.size() + plan.elsewhere.size(), 1u);
}

TEST_F(ProfileFolderOpeningTest, WhatCannotBeOpenedSaysWhy) {
    // A file in the place of a folder: a path going on below it is Failed, where an absent name is
    // Missing.
    testing_support::writeTextFile(profile + L"\\AppData\\Local\\file.txt", "a file");
    // Containment goes by whole path parts: adding "by" to the profile gives Users\bobby, which
    // shares its leading text but lies outside. Paths with "..", "." or a doubled backslash are
    // refused as they are written, even AppData\.\Local, which would resolve to a folder inside
    // the profile.
    const struct {
        std::wstring path;
        FolderOpening result;
    } cases[] = {
        {profile + L"\\AppData\\Local\\Missing\\Brant Ember", FolderOpening::Missing},
        {profile + L"\\AppData\\Local\\file.txt\\Brant Ember", FolderOpening::Failed},
        {outside + L"\\Brant Ember", FolderOpening::OutsideProfile},
        {profile + L"by\\AppData", FolderOpening::OutsideProfile},
        {profile + L"\\..\\..\\Windows", FolderOpening::OutsideProfile},
        {profile + L"\\AppData\\.\\Local", FolderOpening::OutsideProfile},
        {profile + L"\\AppData\\\\Local", FolderOpening::OutsideProfile},
        {root.child(L"Users"), FolderOpening::OutsideProfile},
    };
    for (const auto& testCase : cases) {
        const profiles::OpenedFolder opened = openFolderBelowProfile(profile, testCase.path);
        EXPECT_EQ(opened.result, testCase.result) << toNarrow(testCase.path);
        EXPECT_FALSE(opened.folder) << toNarrow(testCase.path);
    }
    // When the profile folder itself is absent the answer is Missing as well, not OutsideProfile.
    EXPECT_EQ(openFolderBelowProfile(root.child(L"Users\\nobody"), root.child(L"Users\\nobody\\AppData")).result,
              FolderOpening::Missing);
}

}  // namespace
