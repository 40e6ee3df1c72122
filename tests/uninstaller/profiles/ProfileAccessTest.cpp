/*
 * Checks how a user's profile is opened for work and which callers may do so. openProfile takes a
 * profile entry, the caller's identity and the hive calls, here fakes over a scratch key, and
 * gives either an opened profile or a reason for leaving it behind. A hive that is already loaded
 * is used in place, a signed-out user's files are loaded under temporary names, and the caller's
 * own profile goes through HKEY_CURRENT_USER. The opened profile owns what was loaded for it, so
 * several tests end it in an inner block and then read the record of unloads.
 */
#include "uninstaller/profiles/ProfileAccess.h"

#include "common/StringUtils.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "tests/uninstaller/profiles/FakeHiveCalls.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using profile_testing::keyExists;

const wchar_t* const kSid = L"S-1-5-21-1-2-3-1001";
const wchar_t* const kClassesFile = L"AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";

class ProfileAccessTest : public ::testing::Test {
protected:
    void plantHiveFiles(bool withClasses) {
        // The text is no real hive. It is enough here because the fake load only looks whether the
        // file exists.
        testing_support::writeTextFile(entry.profileFolder + L"\\NTUSER.DAT", "hive");
        if (withClasses) {
            testing_support::writeTextFile(entry.profileFolder + L"\\" + kClassesFile, "classes");
        }
    }

    std::wstring userFile() const { return entry.profileFolder + L"\\NTUSER.DAT"; }
    std::wstring classesFile() const { return entry.profileFolder + L"\\" + kClassesFile; }
    std::wstring userTemporaryName() const { return profiles::temporaryHiveName(kSid, L""); }
    std::wstring classesTemporaryName() const { return profiles::temporaryHiveName(kSid, L"_Classes"); }

    testing_support::TempFolder root;
    testing_support::RegistryOverride registry;
    // The order of these members matters: the registry must be redirected before this key is
    // created in HKEY_CURRENT_USER, and the fake hives borrow the key's handle. They are destroyed
    // in reverse, so the key is closed before the redirection ends.
    common::UniqueHkey users = profile_testing::createKey(HKEY_CURRENT_USER, L"Users");
    profile_testing::FakeHives hives{users.get()};
    profiles::ProfileEntry entry{kSid, root.child(L"bob")};
    // An elevated administrator whose SID differs from the entry's, so the profile counts as
    // somebody else's.
    profiles::CallerIdentity administrator{L"S-1-5-21-9-9-9-500", false, true};
};

TEST_F(ProfileAccessTest, ASignedInUsersHivesAreUsedWhereTheyAreLoadedAndLeftLoaded) {
    hives.plantLoaded(kSid);
    hives.plantLoaded(std::wstring(kSid) + L"_Classes");
    // The planted desktop holds a variable, which must be filled in from the profile's own folder
    // and not from that of the caller running the test.
    profile_testing::setTextValue(users.get(), std::wstring(kSid) + L"\\" + profile_testing::kUserShellFolders,
                                  L"Desktop", L"%USERPROFILE%\\Desk", REG_EXPAND_SZ);
    // The hive files exist as well, so the empty list of loads at the end shows that a loaded hive
    // is preferred to its file.
    plantHiveFiles(true);

    {
        profiles::ProfileAccess access = profiles::openProfile(entry, administrator, hives.calls());
        ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
        const profiles::UserProfile& profile = access.opened->profile();
        EXPECT_FALSE(access.opened->loadedByThisProgram());
        EXPECT_EQ(profile.sid(), kSid);
        EXPECT_EQ(toNarrow(profile.desktop()), toNarrow(entry.profileFolder + L"\\Desk"));
        // Writing through the profile's roots and looking below the scratch key shows which keys
        // the roots really are.
        profile_testing::createKey(profile.hiveRoot(), L"Software\\Written");
        profile_testing::createKey(profile.classesRoot(), L"talvo");
        EXPECT_TRUE(keyExists(users.get(), std::wstring(kSid) + L"\\Software\\Written"));
        EXPECT_TRUE(keyExists(users.get(), std::wstring(kSid) + L"_Classes\\talvo"));
    }

    // Checked once the opened profile is gone: what was not loaded here must not be unloaded here
    // either.
    EXPECT_TRUE(hives.record().loads.empty());
    EXPECT_TRUE(hives.record().unloads.empty());
    EXPECT_TRUE(hives.isLoaded(kSid));
}

TEST_F(ProfileAccessTest, ASignedInUserWithoutALoadedClassesHiveHasNoClassesRootAndNothingIsLoaded) {
    hives.plantLoaded(kSid);
    // UsrClass.dat is there, but for a signed-in user it is not loaded from the file. The classes
    // root is then null, so callers must check it before use.
    plantHiveFiles(true);

    profiles::ProfileAccess access = profiles::openProfile(entry, administrator, hives.calls());

    ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
    EXPECT_NE(access.opened->profile().hiveRoot(), nullptr);
    EXPECT_EQ(access.opened->profile().classesRoot(), nullptr);
    EXPECT_TRUE(hives.record().loads.empty());
}

TEST_F(ProfileAccessTest, ASignedOutUsersHivesAreLoadedUnderTemporaryNamesAndUnloadedAtTheEnd) {
    plantHiveFiles(true);

    {
        profiles::ProfileAccess access = profiles::openProfile(entry, administrator, hives.calls());
        ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
        EXPECT_TRUE(access.opened->loadedByThisProgram());
        // The user's hive is loaded first and the classes hive second; the record keeps that
        // order.
        const std::vector<std::pair<std::wstring, std::wstring>> expectedLoads{
            {userTemporaryName(), userFile()}, {classesTemporaryName(), classesFile()}};
        EXPECT_EQ(hives.record().loads, expectedLoads);
        // The temporary name differs from the SID, under which the system keeps a signed-in user's
        // hive.
        EXPECT_NE(userTemporaryName(), kSid);
        EXPECT_TRUE(hives.isLoaded(userTemporaryName()));
        EXPECT_TRUE(hives.isLoaded(classesTemporaryName()));
        EXPECT_TRUE(hives.record().unloads.empty());

        // The roots are those loaded hives.
        profile_testing::createKey(access.opened->profile().hiveRoot(), L"Software\\Written");
        profile_testing::createKey(access.opened->profile().classesRoot(), L"talvo");
        EXPECT_TRUE(keyExists(users.get(), userTemporaryName() + L"\\Software\\Written"));
        EXPECT_TRUE(keyExists(users.get(), classesTemporaryName() + L"\\talvo"));

        // Moving the opened profile moves the duty to unload.
        profiles::OpenedProfile moved = std::move(*access.opened);
        // Destroys the profile that was moved from, which must not unload anything any more. The
        // unloading happens when the new owner leaves this block.
        access.opened.reset();
        EXPECT_TRUE(hives.record().unloads.empty());
    }

    // Unloaded in the reverse order of loading, classes first.
    const std::vector<std::wstring> expectedUnloads{classesTemporaryName(), userTemporaryName()};
    EXPECT_EQ(hives.record().unloads, expectedUnloads);
    EXPECT_FALSE(hives.isLoaded(userTemporaryName()));
    EXPECT_FALSE(hives.isLoaded(classesTemporaryName()));
}

TEST_F(ProfileAccessTest, ASignedOutUserWithoutUsrClassDatHasNoClassesRoot) {
    plantHiveFiles(false);

    {
        profiles::ProfileAccess access = profiles::openProfile(entry, administrator, hives.calls());
        ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
        EXPECT_NE(access.opened->profile().hiveRoot(), nullptr);
        // A missing UsrClass.dat does not stop the profile from being opened, whereas the next
        // test shows that a missing NTUSER.DAT does.
        EXPECT_EQ(access.opened->profile().classesRoot(), nullptr);
    }

    EXPECT_EQ(hives.record().unloads, std::vector<std::wstring>{userTemporaryName()});
}

TEST_F(ProfileAccessTest, AProfileWhoseHivesCannotBeOpenedOrLoadedIsLeftBehindWithNothingLoaded) {
    // A 0 means that no failure is planted for that step. A sharing violation gets a reason of its
    // own; the other load errors are given by number, such as 1314 for ERROR_PRIVILEGE_NOT_HELD.
    const struct {
        const char* what;
        bool ntuserFile;
        LSTATUS userLoadFailure;
        LSTATUS classesLoadFailure;
        LSTATUS loadedOpenFailure;
        const char* reason;
    } cases[] = {
        {"hive in use elsewhere", true, ERROR_SHARING_VIOLATION, 0, 0, "its hive NTUSER.DAT is in use, but not loaded under HKEY_USERS"},
        {"load refused", true, ERROR_PRIVILEGE_NOT_HELD, 0, 0, "its hive NTUSER.DAT could not be loaded (error 1314)"},
        {"no hive file", false, 0, 0, 0, "it has no NTUSER.DAT"},
        {"classes hive in use", true, 0, ERROR_SHARING_VIOLATION, 0, "its hive UsrClass.dat is in use, but not loaded under HKEY_USERS"},
        {"classes hive refused", true, 0, ERROR_BADDB, 0, "its hive UsrClass.dat could not be loaded (error 1009)"},
        {"loaded hive not opened", true, 0, 0, ERROR_ACCESS_DENIED, "its loaded hive could not be opened (error 5)"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // All cases share one fixture, so files from the previous case must go, or the case
        // without a hive file would find them.
        testing_support::removeTreeForTest(entry.profileFolder);
        if (testCase.ntuserFile) {
            plantHiveFiles(true);
        }
        // Empties the record in place, which clears both the planted failures and the lists of the
        // previous case.
        hives.record() = {};
        if (testCase.userLoadFailure != 0) {
            hives.record().loadFailures[userFile()] = testCase.userLoadFailure;
        }
        if (testCase.classesLoadFailure != 0) {
            hives.record().loadFailures[classesFile()] = testCase.classesLoadFailure;
        }
        if (testCase.loadedOpenFailure != 0) {
            // Set by the SID because it concerns the hive under the user's own name. With access
            // denied the profile is left behind, although its files exist and could be loaded.
            hives.record().openFailures[kSid] = testCase.loadedOpenFailure;
        }

        const profiles::ProfileAccess access = profiles::openProfile(entry, administrator, hives.calls());

        EXPECT_FALSE(access.opened);
        EXPECT_EQ(toNarrow(access.leftBehindReason), testCase.reason);
        EXPECT_FALSE(hives.isLoaded(userTemporaryName()));
        EXPECT_FALSE(hives.isLoaded(classesTemporaryName()));
        // Only what was loaded here is unloaded: the user's hive when the classes hive failed.
        const std::vector<std::wstring> expectedUnloads =
            testCase.classesLoadFailure != 0 ? std::vector<std::wstring>{userTemporaryName()} : std::vector<std::wstring>{};
        EXPECT_EQ(hives.record().unloads, expectedUnloads);
    }
}

TEST_F(ProfileAccessTest, TheCallersOwnProfileIsTheCurrentUserAndSystemNeverOwnsOne) {
    // The hive is loaded under its SID as well, so the owner's check below shows that
    // HKEY_CURRENT_USER is chosen over it.
    hives.plantLoaded(kSid);
    const profiles::CallerIdentity owner{kSid, false, true};
    const profiles::ProfileAccess own = profiles::openProfile(entry, owner, hives.calls());
    ASSERT_TRUE(own.opened);
    EXPECT_EQ(own.opened->profile().hiveRoot(), HKEY_CURRENT_USER);

    // The same entry opened by the system account has to lead to the user's loaded hive, since
    // HKEY_CURRENT_USER would not be that user's.
    const profiles::CallerIdentity system{L"S-1-5-18", true, false};
    const profiles::ProfileAccess asSystem = profiles::openProfile(entry, system, hives.calls());
    ASSERT_TRUE(asSystem.opened);
    EXPECT_NE(asSystem.opened->profile().hiveRoot(), HKEY_CURRENT_USER);
    EXPECT_NE(asSystem.opened->profile().hiveRoot(), nullptr);
    EXPECT_TRUE(hives.record().loads.empty());
}

TEST(CallerIdentityTest, OnlyAnElevatedAdministratorOrSystemMayWorkOnEveryProfile) {
    // Either being the system or being elevated is enough, so the system account passes with
    // elevation false. An identity without a SID and without either mark is refused.
    const struct {
        profiles::CallerIdentity caller;
        bool mayRemove;
    } cases[] = {
        {{L"S-1-5-18", true, false}, true},
        {{L"S-1-5-18", true, true}, true},
        {{L"S-1-5-21-1-2-3-500", false, true}, true},
        {{L"S-1-5-21-1-2-3-1001", false, false}, false},
        {{L"", false, false}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(profiles::mayRemoveForEveryProfile(testCase.caller), testCase.mayRemove) << toNarrow(testCase.caller.sid);
    }
}

TEST(CallerIdentityTest, OwnProfileMeansTheSameUserAndNeverSystem) {
    EXPECT_TRUE(profiles::isCallersOwnProfile({L"S-1-5-21-1-2-3-1001", false, true}, L"S-1-5-21-1-2-3-1001"));
    // SIDs are compared without regard to case, and elevation plays no part in ownership.
    EXPECT_TRUE(profiles::isCallersOwnProfile({L"S-1-5-21-1-2-3-1001", false, false}, L"s-1-5-21-1-2-3-1001"));
    EXPECT_FALSE(profiles::isCallersOwnProfile({L"S-1-5-21-1-2-3-1001", false, true}, L"S-1-5-21-1-2-3-1002"));
    // The SIDs are equal, yet the system account is still refused as an owner.
    EXPECT_FALSE(profiles::isCallersOwnProfile({L"S-1-5-18", true, false}, L"S-1-5-18"));
    // Two empty SIDs are equal as text but name no user, so they must not match.
    EXPECT_FALSE(profiles::isCallersOwnProfile({L"", false, false}, L""));
}

TEST(CallerIdentityTest, TheTokenNamesAUserAccount) {
    // Reads the real token of the test process, so the result depends on the account that runs the
    // tests; under the system account the checks below would fail.
    const profiles::CallerIdentity caller = profiles::readCallerIdentity();
    EXPECT_TRUE(profiles::isUserAccountSid(caller.sid)) << toNarrow(caller.sid);
    EXPECT_FALSE(caller.isSystem);
    // Wine's user is an elevated administrator.
    EXPECT_TRUE(caller.isElevated);
}

}  // namespace
