/*
 * Moves each argument into its member, so ownership of the registry keys passes to the profile
 * without a copy.
 */
#include "uninstaller/profiles/UserProfile.h"

#include <utility>

namespace profiles {

UserProfile::UserProfile(std::wstring sid, std::wstring profileFolder, RegistryRoot hive, RegistryRoot classes,
                         ProfileFolders folders)
    : sid_(std::move(sid)),
      profileFolder_(std::move(profileFolder)),
      hive_(std::move(hive)),
      classes_(std::move(classes)),
      folders_(std::move(folders)) {}

}  // namespace profiles
