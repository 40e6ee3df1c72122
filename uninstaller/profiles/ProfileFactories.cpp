/*
 * Builds a UserProfile for either kind of user. The current user's roots and folders come from
 * HKEY_CURRENT_USER and the shell; another user's roots are handed in, and the folders are read
 * through that hive.
 */
#include "uninstaller/profiles/ProfileFactories.h"

#include "common/PathUtils.h"
#include "uninstaller/profiles/ProfileFolderSettings.h"

#include <windows.h>
#include <shlobj.h>

#include <utility>

namespace profiles {

namespace {

const wchar_t* const kClassesKey = L"Software\\Classes";

}  // namespace

UserProfile makeCurrentUserProfile(const std::wstring& sid) {
    // On Windows this key is the merged view whose own part is the user's classes hive.
    common::UniqueHkey classes;
    // A failed open, for lack of write access too, leaves the profile with an empty classes root,
    // so classesRoot() gives nullptr.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClassesKey, 0, KEY_READ | KEY_WRITE, classes.put()) != ERROR_SUCCESS) {
        classes.reset();
    }
    ProfileFolders folders;
    folders.localAppData = getSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    folders.roamingAppData = getSpecialFolderPath(CSIDL_APPDATA);
    folders.desktop = getSpecialFolderPath(CSIDL_DESKTOP);
    folders.startMenuPrograms = getSpecialFolderPath(CSIDL_PROGRAMS);
    return UserProfile(sid, getSpecialFolderPath(CSIDL_PROFILE), RegistryRoot::borrowed(HKEY_CURRENT_USER),
                       classes ? RegistryRoot::owned(std::move(classes)) : RegistryRoot(), std::move(folders));
}

UserProfile makeOtherUserProfile(std::wstring sid, std::wstring profileFolder, RegistryRoot hive,
                                 RegistryRoot classes) {
    // Read before the moves below, since hive and profileFolder may no longer hold their values
    // after them.
    ProfileFolders folders = readProfileFolders(hive.get(), profileFolder);
    return UserProfile(std::move(sid), std::move(profileFolder), std::move(hive), std::move(classes),
                       std::move(folders));
}

}  // namespace profiles
