/*
 * Checks that opening a profile loads a signed-out user's hives, uses a signed-in user's hive
 * where it already is, and leaves HKEY_USERS as it was found. SetUp plants two key trees, saves
 * them as hive files inside a scratch profile folder, and the tests load those files. Unloading
 * happens in destructors, so each test works inside a block and looks at HKEY_USERS again after
 * it. What must be seen while a hive is loaded has to be checked before the block ends.
 */
#include "uninstaller/profiles/ProfileAccess.h"

#include "common/StringUtils.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using profile_testing::isLoadedUnderUsers;
using profile_testing::keyExists;

// Real hive files, saved in this prefix and loaded below its HKEY_USERS. Wine throws a loaded
// hive's changes away when it is unloaded, so what is removed is looked at before the unload.
class ProfileHiveFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        common::UniqueHkey user = profile_testing::createKey(HKEY_CURRENT_USER, L"PlantedUser");
        profile_testing::setTextValue(user.get(), profile_testing::kUserShellFolders, L"Local AppData",
                                      L"%USERPROFILE%\\Local Elsewhere", REG_EXPAND_SZ);
        profile_testing::createKey(user.get(), L"Software\\Brant\\Ember");
        common::UniqueHkey classes = profile_testing::createKey(HKEY_CURRENT_USER, L"PlantedClasses");
        profile_testing::createKey(classes.get(), L"talvo");
        // The saves below need this folder to exist. It lies inside the profile folder, so making
        // it also makes the place for NTUSER.DAT.
        testing_support::createFolders(entry.profileFolder + L"\\AppData\\Local\\Microsoft\\Windows");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its hive files.
        ASSERT_EQ(profile_testing::saveHiveFile(HKEY_CURRENT_USER, L"PlantedUser", userFile), ERROR_SUCCESS);
        ASSERT_EQ(profile_testing::saveHiveFile(HKEY_CURRENT_USER, L"PlantedClasses", classesFile), ERROR_SUCCESS);
    }

    // The declaration order matters: the entry is built from this folder, and both file paths are
    // built from the entry.
    testing_support::TempFolder root;
    testing_support::RegistryOverride registry;
    profiles::ProfileEntry entry{L"S-1-5-21-4-5-6-1001", root.child(L"ann")};
    std::wstring userFile = entry.profileFolder + L"\\NTUSER.DAT";
    std::wstring classesFile = entry.profileFolder + L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
    profiles::CallerIdentity caller = profiles::readCallerIdentity();
};

TEST_F(ProfileHiveFilesTest, ASignedOutUsersHivesAreLoadedChangedAndUnloaded) {
    // The names the hives are expected under while loaded. The suffix keeps the user's two hives
    // apart below HKEY_USERS.
    const std::wstring userName = profiles::temporaryHiveName(entry.sid, L"");
    const std::wstring classesName = profiles::temporaryHiveName(entry.sid, L"_Classes");
    {
        profiles::ProfileAccess access = profiles::openProfile(entry, caller, profiles::systemHiveCalls());
        ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
        // A reference into the access object, so it must not be used after the block.
        const profiles::UserProfile& profile = access.opened->profile();
        EXPECT_TRUE(isLoadedUnderUsers(userName));
        EXPECT_TRUE(isLoadedUnderUsers(classesName));
        // The planted setting differs from the usual AppData\Local, so this folder shows that the
        // settings were read from the loaded hive.
        EXPECT_EQ(toNarrow(profile.localAppData()), toNarrow(entry.profileFolder + L"\\Local Elsewhere"));

        ASSERT_TRUE(keyExists(profile.hiveRoot(), L"Software\\Brant\\Ember"));
        ASSERT_NE(profile.classesRoot(), nullptr);
        ASSERT_TRUE(keyExists(profile.classesRoot(), L"talvo"));
        EXPECT_EQ(RegDeleteTreeW(profile.hiveRoot(), L"Software\\Brant"), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteTreeW(profile.classesRoot(), L"talvo"), ERROR_SUCCESS);
        // The deletions went through the profile's handles; looking the keys up by name below
        // HKEY_USERS shows that they reached the loaded hives.
        EXPECT_FALSE(keyExists(HKEY_USERS, userName + L"\\Software\\Brant\\Ember"));
        EXPECT_FALSE(keyExists(HKEY_USERS, classesName + L"\\talvo"));
    }
    // Wine, as Windows, refuses to unload a hive that has open keys: gone means the profile's
    // keys were closed before its hives were unloaded.
    EXPECT_FALSE(isLoadedUnderUsers(userName));
    EXPECT_FALSE(isLoadedUnderUsers(classesName));
}

TEST_F(ProfileHiveFilesTest, ASignedInUsersHiveIsUsedWhereItIsLoadedAndStaysLoaded) {
    // Loads the file under the plain SID, where Windows keeps a signed-in user's hive. It is
    // declared outside the block so that it outlives the profile and the last check can still find
    // it.
    const profile_testing::TestLoadedHive signedIn(entry.sid, userFile);
    ASSERT_EQ(signedIn.loadStatus(), ERROR_SUCCESS);
    {
        profiles::ProfileAccess access = profiles::openProfile(entry, caller, profiles::systemHiveCalls());
        ASSERT_TRUE(access.opened) << toNarrow(access.leftBehindReason);
        EXPECT_FALSE(access.opened->loadedByThisProgram());
        // Wine loads no classes hive beside a user's.
        EXPECT_EQ(access.opened->profile().classesRoot(), nullptr);
        // No second copy of the hive may appear under the temporary name while the first is in
        // use.
        EXPECT_FALSE(isLoadedUnderUsers(profiles::temporaryHiveName(entry.sid, L"")));
        // A key written through the profile and found below the SID shows that both are the same
        // hive.
        profile_testing::createKey(access.opened->profile().hiveRoot(), L"Software\\Written");
        EXPECT_TRUE(keyExists(HKEY_USERS, entry.sid + L"\\Software\\Written"));
    }
    EXPECT_TRUE(isLoadedUnderUsers(entry.sid));
}

TEST_F(ProfileHiveFilesTest, TheHiveOwnerUnloadsOnceWhereverItWasMovedTo) {
    const std::wstring name = profiles::temporaryHiveName(entry.sid, L"-owner");
    const profiles::HiveCalls calls = profiles::systemHiveCalls();
    // The hive is loaded by hand here because LoadedHive is given only a name and the call that
    // unloads it.
    ASSERT_EQ(calls.load(name, userFile), ERROR_SUCCESS);
    {
        profiles::LoadedHive hive(name, calls.unload);
        // The move leaves the source without a name, so movedTo alone still names the hive when
        // the block ends. Locals are destroyed in reverse order, so movedTo goes first.
        profiles::LoadedHive movedTo = std::move(hive);
        EXPECT_TRUE(hive.name().empty());
        EXPECT_EQ(movedTo.name(), name);
        EXPECT_TRUE(isLoadedUnderUsers(name));
    }
    EXPECT_FALSE(isLoadedUnderUsers(name));
}

}  // namespace
