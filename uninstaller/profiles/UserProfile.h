#pragma once

// Whose installation a removal works on: one user's registry roots and folders. Steps take
// this value instead of reaching for the current user's key or the shell's folders themselves, so
// that the same steps serve the current user and any other profile on the machine.

#include "uninstaller/profiles/RegistryRoot.h"

#include <windows.h>

#include <string>

namespace profiles {

// Full paths without a trailing backslash; empty when the folder cannot be named.
struct ProfileFolders {
    std::wstring localAppData;
    std::wstring roamingAppData;
    std::wstring desktop;
    std::wstring startMenuPrograms;
};

// Move-only: the roots may be keys it owns. A root below a hive that this program loaded must
// be gone before that hive is unloaded (see ProfileAccess.h).
class UserProfile {
public:
    UserProfile(std::wstring sid, std::wstring profileFolder, RegistryRoot hive, RegistryRoot classes,
                ProfileFolders folders);
    UserProfile(UserProfile&&) noexcept = default;
    UserProfile& operator=(UserProfile&&) noexcept = default;

    const std::wstring& sid() const { return sid_; }
    const std::wstring& profileFolder() const { return profileFolder_; }

    // The root of the user's hive (the current user key of their own programs).
    HKEY hiveRoot() const { return hive_.get(); }
    // The root of the user's classes (what their own Software\Classes shows them), or
    // nullptr when they have no classes hive.
    HKEY classesRoot() const { return classes_.get(); }

    const ProfileFolders& folders() const { return folders_; }
    const std::wstring& localAppData() const { return folders_.localAppData; }
    const std::wstring& roamingAppData() const { return folders_.roamingAppData; }
    const std::wstring& desktop() const { return folders_.desktop; }
    const std::wstring& startMenuPrograms() const { return folders_.startMenuPrograms; }

private:
    std::wstring sid_;
    std::wstring profileFolder_;
    RegistryRoot hive_;
    RegistryRoot classes_;
    ProfileFolders folders_;
};

}  // namespace profiles
