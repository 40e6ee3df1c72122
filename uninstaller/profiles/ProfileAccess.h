#pragma once

// One profile's hives, made ready for the removal steps. A signed-in user's hive is used where
// the system loaded it (HKEY_USERS\<SID>, classes at HKEY_USERS\<SID>_Classes) and never loaded
// again from its file; a signed-out user's NTUSER.DAT and UsrClass.dat are loaded under
// temporary names below HKEY_USERS and unloaded when the opened profile ends.

#include "uninstaller/profiles/CallerIdentity.h"
#include "uninstaller/profiles/HiveLoading.h"
#include "uninstaller/profiles/ProfileList.h"
#include "uninstaller/profiles/UserProfile.h"

#include <optional>
#include <string>

namespace profiles {

// A profile ready for the steps. Move-only; its keys are closed before the hives this program
// loaded for it are unloaded.
class OpenedProfile {
public:
    OpenedProfile(UserProfile profile, LoadedHive userHive, LoadedHive classesHive);
    OpenedProfile(OpenedProfile&&) noexcept = default;
    OpenedProfile& operator=(OpenedProfile&&) = delete;

    const UserProfile& profile() const { return profile_; }
    // Whether this program loaded the user's hive (the user is signed out).
    bool loadedByThisProgram() const { return !userHive_.name().empty(); }

private:
    // Members end in reverse order: the profile's keys first, then the hives.
    LoadedHive userHive_;
    LoadedHive classesHive_;
    UserProfile profile_;
};

// Either an opened profile, or why the profile is left behind.
struct ProfileAccess {
    std::optional<OpenedProfile> opened;
    std::wstring leftBehindReason;
};

// Opens the profile's hives. The caller's own profile (not SYSTEM's) is the current user's,
// through makeCurrentUserProfile. A hive file that the system holds but not
// under HKEY_USERS, or that cannot be loaded, leaves the profile behind; so does a classes
// hive that exists and cannot be loaded. A profile without UsrClass.dat has no classes root.
ProfileAccess openProfile(const ProfileEntry& entry, const CallerIdentity& caller, const HiveCalls& calls);

// The name below HKEY_USERS under which this process loads a hive of `sid`.
std::wstring temporaryHiveName(const std::wstring& sid, const std::wstring& suffix);

}  // namespace profiles
