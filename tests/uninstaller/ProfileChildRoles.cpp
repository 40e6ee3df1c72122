// A role that a test script starts as a child process to plant another user's profile in its
// Wine prefix: the ProfileList entry, the profile's folders, and NTUSER.DAT saved in Wine's own
// hive format, loaded below HKEY_USERS as the system loads a signed-in user's (it stays loaded
// only while some program of the prefix runs). Outside such a child it is skipped.

#include "common/ScopedHandles.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"
#include "uninstaller/profiles/EnabledPrivileges.h"
#include "uninstaller/profiles/ProfileFactories.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using engine_testing::environmentValue;

TEST(EngineChild, PlantProfile) {
    if (!engine_testing::isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    const std::wstring sid = environmentValue(L"TALVO_ENGINE_PROFILE_SID").value_or(L"");
    const std::wstring profileFolder = environmentValue(L"TALVO_ENGINE_PROFILE_FOLDER").value_or(L"");
    const bool installed = environmentValue(L"TALVO_ENGINE_PROFILE_INSTALLED").value_or(L"1") == L"1";
    const bool signedIn = environmentValue(L"TALVO_ENGINE_PROFILE_SIGNED_IN").value_or(L"1") == L"1";
    ASSERT_FALSE(sid.empty());
    ASSERT_FALSE(profileFolder.empty());

    const std::wstring scratch = L"Software\\TalvoPlantedHive-" + std::to_wstring(GetCurrentProcessId());
    {
        // Its folders are the defaults below the profile folder: the hive names none.
        common::UniqueHkey hive = profile_testing::createKey(HKEY_CURRENT_USER, scratch);
        const profiles::ProfileFolders folders =
            profiles::makeOtherUserProfile(sid, profileFolder, profiles::RegistryRoot::borrowed(hive.get()),
                                           profiles::RegistryRoot())
                .folders();
        for (const std::wstring& folder : {folders.localAppData, folders.desktop, folders.startMenuPrograms}) {
            testing_support::createFolders(folder);
        }
        if (installed) {
            engine_testing::plantExeInstallation(hive.get(), nullptr, folders.localAppData, folders.desktop,
                                                 folders.startMenuPrograms);
        }
    }
    const std::wstring hiveFile = profileFolder + L"\\NTUSER.DAT";
    ASSERT_EQ(profile_testing::saveHiveFile(HKEY_CURRENT_USER, scratch, hiveFile), ERROR_SUCCESS);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, scratch.c_str());
    profile_testing::plantProfileListEntry(sid, profileFolder);
    if (signedIn) {
        const profiles::EnabledPrivileges privileges({SE_BACKUP_NAME, SE_RESTORE_NAME});
        ASSERT_EQ(RegLoadKeyW(HKEY_USERS, sid.c_str(), hiveFile.c_str()), ERROR_SUCCESS);
    }
}

}  // namespace
