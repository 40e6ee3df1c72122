#pragma once

#include "uninstaller/profiles/UserProfile.h"

#include <string>
#include <vector>

namespace uninstaller {

// Windows Installer keeps GUIDs in the registry "packed": the first three groups reversed,
// the nibbles of each later byte swapped, no braces or dashes. Gives the "{...}" form, or an
// empty text when `packed` is not 32 hexadecimal digits.
std::wstring unpackMsiGuid(const std::wstring& packed);

// One of the product's MSI installations, found through its UpgradeCode.
struct MsiInstallation {
    bool perMachine = false;
    std::vector<std::wstring> productCodes;  // "{...}"; empty when none is registered
};

// The user's per-user installation first, then the machine-wide one; only those present.
std::vector<MsiInstallation> findMsiInstallations(const profiles::UserProfile& profile);
std::vector<MsiInstallation> findUserMsiInstallations(const profiles::UserProfile& profile);
std::vector<MsiInstallation> findMachineMsiInstallations();

// One Info line for each way to remove the installation: msiexec with the product code and
// the scope, or the Control Panel when no product code is known.
void logMsiRemovalHints(const std::vector<MsiInstallation>& installations);

}  // namespace uninstaller
