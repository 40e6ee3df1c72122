#pragma once

#include "uninstaller/profiles/RegistryRoot.h"
#include "uninstaller/profiles/UserProfile.h"

#include <string>

namespace profiles {

// The user this program runs as: the current user key, their classes as its Software\Classes
// shows them, and their folders as the shell names them.
// The one place where the current user's hive and the shell's folders are read.
UserProfile makeCurrentUserProfile(const std::wstring& sid);

// Another user, from the roots of their loaded hives (see ProfileAccess.h) and their profile
// folder; their folders come from their own hive (readProfileFolders).
UserProfile makeOtherUserProfile(std::wstring sid, std::wstring profileFolder, RegistryRoot hive,
                                 RegistryRoot classes);

}  // namespace profiles
