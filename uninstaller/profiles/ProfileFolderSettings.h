#pragma once

#include "uninstaller/profiles/UserProfile.h"

#include <windows.h>

#include <string>

namespace profiles {

// A user's folders as their own hive names them: "User Shell Folders" first, then the older
// "Shell Folders", then the system's default below the profile. Each setting is expanded
// against `profileFolder` and the machine's variables, never this process's environment; one
// that names another variable, a relative path or a root is passed over.
ProfileFolders readProfileFolders(HKEY hiveRoot, const std::wstring& profileFolder);

}  // namespace profiles
