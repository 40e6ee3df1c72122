/*
 * Checks how another user's Local AppData, Roaming AppData, Desktop and Start menu Programs
 * folders are worked out from the settings in their hive. Each case plants values under a key that
 * plays the hive, reads the four folders back and compares them with what is expected. A value in
 * User Shell Folders wins over one in Shell Folders, and a default below the profile folder is
 * used when neither gives a usable path. Variables are expanded against the profile folder passed
 * in, not against the environment of the running process.
 */
#include "uninstaller/profiles/ProfileFolderSettings.h"

#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/RegistryOverride.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using profile_testing::kShellFolders;
using profile_testing::kUserShellFolders;

// On another drive than the caller's profile set in the fixture, so a folder expanded for the
// wrong user stands out.
const std::wstring kProfile = L"D:\\Profiles\\bob";

// One registry value to plant before a case is read. The key is a path below the hive's root, and
// the type matters because plain and expandable strings are both tried.
struct Setting {
    const wchar_t* key;
    const wchar_t* name;
    const wchar_t* value;
    DWORD type;
};

// The expected folders are listed as local, roaming, desktop, Programs, in the order of the
// ProfileFolders initialisers below.
struct FoldersCase {
    const char* what;
    std::vector<Setting> settings;
    profiles::ProfileFolders expected;
};

class ProfileFolderSettingsTest : public ::testing::Test {
protected:
    // Declared before the hive key so that the override is in place when that key is created.
    // Members are destroyed in reverse, so the key is closed before the override ends.
    testing_support::RegistryOverride registry;
    // Stands in for the other user's loaded hive.
    common::UniqueHkey hive = profile_testing::createKey(HKEY_CURRENT_USER, L"OtherUserHive");
    // The caller's own profile, which must never show in another user's folders.
    engine_testing::ScopedEnvironmentVariable callerProfile{L"USERPROFILE", L"C:\\users\\caller"};
};

TEST_F(ProfileFolderSettingsTest, FoldersComeFromTheUsersOwnSettingsExpandedAgainstTheirProfile) {
    const profiles::ProfileFolders defaults{kProfile + L"\\AppData\\Local", kProfile + L"\\AppData\\Roaming",
                                            kProfile + L"\\Desktop",
                                            kProfile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"};
    // %APPDATA% means this user's own roaming folder: with AppData set to %USERPROFILE%\Roaming
    // Data, %APPDATA%\Menu\Programs becomes D:\Profiles\bob\Roaming Data\Menu\Programs. A folder
    // without a setting follows its moved parent, as Programs follows AppData or Start Menu. The
    // last case gives the values that are passed over: a %USERNAME% variable, a relative path, a
    // path with ".." and a bare drive root.
    const FoldersCase cases[] = {
        {"no settings: the defaults below the profile", {}, defaults},
        {"expandable settings against the user's profile",
         {{kUserShellFolders, L"Local AppData", L"%USERPROFILE%\\Local Data", REG_EXPAND_SZ},
          {kUserShellFolders, L"AppData", L"%USERPROFILE%\\Roaming Data", REG_EXPAND_SZ},
          {kUserShellFolders, L"Desktop", L"%USERPROFILE%\\My Desk", REG_EXPAND_SZ},
          {kUserShellFolders, L"Programs", L"%APPDATA%\\Menu\\Programs", REG_EXPAND_SZ}},
         {kProfile + L"\\Local Data", kProfile + L"\\Roaming Data", kProfile + L"\\My Desk",
          kProfile + L"\\Roaming Data\\Menu\\Programs"}},
        {"a plain string is expanded too",
         {{kUserShellFolders, L"Desktop", L"%USERPROFILE%\\Plain Desk", REG_SZ}},
         {defaults.localAppData, defaults.roamingAppData, kProfile + L"\\Plain Desk", defaults.startMenuPrograms}},
        {"Shell Folders when User Shell Folders lacks the value",
         {{kShellFolders, L"Local AppData", L"E:\\Cache\\bob", REG_SZ},
          {kUserShellFolders, L"Desktop", L"%USERPROFILE%\\Desk", REG_EXPAND_SZ},
          {kShellFolders, L"Desktop", L"E:\\Old Desk", REG_SZ}},
         {L"E:\\Cache\\bob", defaults.roamingAppData, kProfile + L"\\Desk", defaults.startMenuPrograms}},
        {"a moved Roaming AppData carries the Start menu along",
         {{kUserShellFolders, L"AppData", L"\\\\server\\share\\bob\\Roaming", REG_EXPAND_SZ}},
         {defaults.localAppData, L"\\\\server\\share\\bob\\Roaming", defaults.desktop,
          L"\\\\server\\share\\bob\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"}},
        {"a moved Start menu carries Programs along",
         {{kUserShellFolders, L"Start Menu", L"%USERPROFILE%\\Menu", REG_EXPAND_SZ}},
         {defaults.localAppData, defaults.roamingAppData, defaults.desktop, kProfile + L"\\Menu\\Programs"}},
        {"unusable settings fall through to the next source",
         {{kUserShellFolders, L"Local AppData", L"%USERNAME%\\Local", REG_EXPAND_SZ},
          {kShellFolders, L"Local AppData", L"E:\\Fallback", REG_SZ},
          {kUserShellFolders, L"Desktop", L"Desktop", REG_EXPAND_SZ},
          {kUserShellFolders, L"AppData", L"%USERPROFILE%\\..\\..\\Windows", REG_EXPAND_SZ},
          {kUserShellFolders, L"Programs", L"C:\\", REG_EXPAND_SZ}},
         {L"E:\\Fallback", defaults.roamingAppData, defaults.desktop, defaults.startMenuPrograms}},
    };
    for (const FoldersCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The cases share one hive, so the values of the case before are cleared first. The status
        // is not checked because the first case has nothing to delete.
        RegDeleteTreeW(hive.get(), L"Software");
        for (const Setting& setting : testCase.settings) {
            profile_testing::setTextValue(hive.get(), setting.key, setting.name, setting.value, setting.type);
        }
        const profiles::ProfileFolders folders = profiles::readProfileFolders(hive.get(), kProfile);
        // These expectations are not fatal, so one wrong folder does not hide the other three or
        // the cases after it.
        EXPECT_EQ(toNarrow(folders.localAppData), toNarrow(testCase.expected.localAppData));
        EXPECT_EQ(toNarrow(folders.roamingAppData), toNarrow(testCase.expected.roamingAppData));
        EXPECT_EQ(toNarrow(folders.desktop), toNarrow(testCase.expected.desktop));
        EXPECT_EQ(toNarrow(folders.startMenuPrograms), toNarrow(testCase.expected.startMenuPrograms));
    }
}

TEST_F(ProfileFolderSettingsTest, AValueOfAnotherTypeIsPassedOver) {
    // A number where a path belongs counts as no setting, so Desktop falls back to
    // D:\Profiles\bob\Desktop.
    profile_testing::setDwordValue(hive.get(), kUserShellFolders, L"Desktop", 7);
    EXPECT_EQ(toNarrow(profiles::readProfileFolders(hive.get(), kProfile).desktop), toNarrow(kProfile + L"\\Desktop"));
}

}  // namespace
