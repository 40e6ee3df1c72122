/*
 * Checks how a UserProfile is built for the current user and for another user, and who closes the
 * registry keys inside it. The current user's profile is compared with HKEY_CURRENT_USER and the
 * shell's folder answers; another user's is built from a SID, a profile folder and two registry
 * roots that the caller hands over. The last test follows a RegistryRoot through lending, owning
 * and moving, and tells an open key from a closed one by using its handle.
 */
#include "uninstaller/profiles/ProfileFactories.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "tests/support/ScratchUserTest.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

class CurrentUserProfileTest : public engine_testing::ScratchUserTest {};

TEST_F(CurrentUserProfileTest, TheCurrentUserIsHkcuAndTheShellsFolders) {
    // Made before the profile is built, so that the classes root asserted below has a key to lead
    // to.
    profile_testing::createKey(HKEY_CURRENT_USER, L"Software\\Classes");
    const profiles::UserProfile profile = profiles::makeCurrentUserProfile(L"S-1-5-21-7-7-7-1000");

    EXPECT_EQ(profile.sid(), L"S-1-5-21-7-7-7-1000");
    EXPECT_EQ(profile.hiveRoot(), HKEY_CURRENT_USER);
    EXPECT_EQ(toNarrow(profile.localAppData()), toNarrow(folders.localAppData));
    // The shell's own answer: under a copied Wine prefix it may not follow the scratch Desktop.
    EXPECT_EQ(profile.desktop(), getSpecialFolderPath(CSIDL_DESKTOP));
    EXPECT_EQ(toNarrow(profile.startMenuPrograms()), toNarrow(folders.programs));
    EXPECT_EQ(profile.roamingAppData(), getSpecialFolderPath(CSIDL_APPDATA));
    EXPECT_EQ(profile.profileFolder(), getSpecialFolderPath(CSIDL_PROFILE));
    EXPECT_FALSE(profile.profileFolder().empty());

    // Its classes root is the user's Software\Classes.
    ASSERT_NE(profile.classesRoot(), nullptr);
    // A key made through the profile's handle and then found by its full path shows where the
    // handle leads, which comparing handle values could not.
    profile_testing::createKey(profile.classesRoot(), L"talvo-test");
    EXPECT_TRUE(profile_testing::keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\talvo-test"));
}

class OtherUserProfileTest : public ::testing::Test {
protected:
    testing_support::RegistryOverride registry;
};

TEST_F(OtherUserProfileTest, AnotherUserIsTheirHiveRootAndTheFoldersItNames) {
    common::UniqueHkey hive = profile_testing::createKey(HKEY_CURRENT_USER, L"Bob");
    common::UniqueHkey classes = profile_testing::createKey(HKEY_CURRENT_USER, L"Bob_Classes");
    // The bare handle values are noted now because the moves below empty both owners, and the
    // profile is later compared with them.
    const HKEY hiveKey = hive.get();
    const HKEY classesKey = classes.get();
    // With the profile at D:\Profiles\bob this must become D:\Profiles\bob\Elsewhere\Local.
    // Desktop gets no setting, so it shows the default.
    profile_testing::setTextValue(hiveKey, profile_testing::kUserShellFolders, L"Local AppData",
                                  L"%USERPROFILE%\\Elsewhere\\Local", REG_EXPAND_SZ);

    const profiles::UserProfile profile = profiles::makeOtherUserProfile(
        L"S-1-5-21-1-2-3-1001", L"D:\\Profiles\\bob", profiles::RegistryRoot::owned(std::move(hive)),
        profiles::RegistryRoot::owned(std::move(classes)));

    EXPECT_EQ(profile.sid(), L"S-1-5-21-1-2-3-1001");
    EXPECT_EQ(profile.profileFolder(), L"D:\\Profiles\\bob");
    EXPECT_EQ(profile.hiveRoot(), hiveKey);
    EXPECT_EQ(profile.classesRoot(), classesKey);
    EXPECT_EQ(toNarrow(profile.localAppData()), "D:\\Profiles\\bob\\Elsewhere\\Local");
    EXPECT_EQ(toNarrow(profile.desktop()), "D:\\Profiles\\bob\\Desktop");
}

TEST_F(OtherUserProfileTest, AProfileWithoutAClassesHiveHasNoClassesRoot) {
    // A default-constructed RegistryRoot stands for a missing classes hive: the profile is still
    // built and its classes root is null.
    const profiles::UserProfile profile = profiles::makeOtherUserProfile(
        L"S-1-5-21-1-2-3-1001", L"D:\\Profiles\\bob",
        profiles::RegistryRoot::owned(profile_testing::createKey(HKEY_CURRENT_USER, L"Bob")), profiles::RegistryRoot());
    EXPECT_NE(profile.hiveRoot(), nullptr);
    EXPECT_EQ(profile.classesRoot(), nullptr);
}

TEST(RegistryRootTest, ABorrowedRootIsNeverClosedAndAnOwnedOneIsClosedWithIt) {
    testing_support::RegistryOverride registry;
    common::UniqueHkey lender = profile_testing::createKey(HKEY_CURRENT_USER, L"Lent");
    {
        // The block ends the borrowed root's life before the lender is used again, so a close in
        // its destructor would make the createKey below fail.
        const profiles::RegistryRoot borrowed = profiles::RegistryRoot::borrowed(lender.get());
        EXPECT_EQ(borrowed.get(), lender.get());
    }
    // Still open: a key can be made through it.
    EXPECT_TRUE(profile_testing::createKey(lender.get(), L"Child"));

    HKEY ownedKey = nullptr;
    {
        profiles::RegistryRoot owned =
            profiles::RegistryRoot::owned(profile_testing::createKey(HKEY_CURRENT_USER, L"Owned"));
        ownedKey = owned.get();
        // The move empties the source, so movedTo is the one that closes the key when the block
        // ends.
        profiles::RegistryRoot movedTo = std::move(owned);
        EXPECT_EQ(movedTo.get(), ownedKey);
        EXPECT_FALSE(owned);
    }
    common::UniqueHkey reopened;
    // An empty subkey name reopens the key behind the handle itself. Nothing should open another
    // key between the block and this call, since Windows may give a closed handle's value to a new
    // key.
    EXPECT_EQ(RegOpenKeyExW(ownedKey, L"", 0, KEY_READ, reopened.put()), ERROR_INVALID_HANDLE);
}

}  // namespace
