#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace profiles {

// A user profile of the machine that may hold an installation.
struct ProfileEntry {
    std::wstring sid;
    std::wstring profileFolder;  // full path, no trailing backslash
};

// The profiles that the machine's ProfileList names, under `localMachine`
// (HKEY_LOCAL_MACHINE, or a test's stand-in): users' accounts only (S-1-5-21-..., and
// S-1-12-1-... for Microsoft Entra ID), so SYSTEM,
// the service accounts and a ".bak" copy are left out, and so is a profile whose folder is
// missing. ProfileImagePath may be REG_EXPAND_SZ (machine variables only) or REG_SZ.
std::vector<ProfileEntry> listUserProfiles(HKEY localMachine);

// Whether `name` has the form of a user account's SID: "S-1-5-21-" or "S-1-12-1-", then
// decimal parts.
bool isUserAccountSid(const std::wstring& name);

}  // namespace profiles
