/*
 * Answers whether and where each form of the product is installed. Questions about a user are read
 * under the hive root of the profile, those about the machine under HKEY_LOCAL_MACHINE. Presence
 * is judged by the existence of a key alone, while install folders come from string values and are
 * empty when the value is missing.
 */
#include "uninstaller/product/InstallationDiscovery.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "uninstaller/registry/Registry.h"

#include <windows.h>

#include <optional>

namespace installation {

// Constants at namespace scope are private to their source file by default; the extern
// declarations in the included header make these visible to other files.
const wchar_t* const kUninstallKeyParent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t* const kUninstallEntryName = L"BrantTalvo";
const wchar_t* const kMsiProductKey = L"SOFTWARE\\Brant Ember Native";
// Where 64-bit Windows keeps the machine-wide SOFTWARE keys of 32-bit programs.
const wchar_t* const kMsiProductKeyWow64 = L"SOFTWARE\\WOW6432Node\\Brant Ember Native";

const wchar_t* const kUserUpgradeCodesParent = L"SOFTWARE\\Microsoft\\Installer";
const wchar_t* const kMachineUpgradeCodesParent = L"SOFTWARE\\Classes\\Installer";

// Tried in this order; either one marks the product as installed.
const wchar_t* const kUpgradeCodes[kUpgradeCodeCount] = {
    L"3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B",
    L"6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C",
};

std::wstring exeUninstallEntryKey() { return joinStrings({kUninstallKeyParent, kUninstallEntryName}, L"\\"); }

}  // namespace installation

namespace {

const wchar_t* const kInstallLocationValue = L"InstallLocation";
const wchar_t* const kOriginalInstallPathValue = L"OriginalInstallPath";
const wchar_t* const kUpdateFolderSuffix = L"\\BrantEmberLauncher";

// One existing key is enough; the product codes registered under it are not looked at.
bool isAnyUpgradeCodeRegistered(HKEY root, const wchar_t* upgradeCodesParent) {
    for (const wchar_t* upgradeCode : installation::kUpgradeCodes) {
        if (registryKeyExists(root, joinStrings({upgradeCodesParent, L"UpgradeCodes", upgradeCode}, L"\\"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isExeInstalled(const profiles::UserProfile& profile) {
    return registryKeyExists(profile.hiveRoot(), installation::exeUninstallEntryKey());
}

bool isUserMsiInstalled(const profiles::UserProfile& profile) {
    return isAnyUpgradeCodeRegistered(profile.hiveRoot(), installation::kUserUpgradeCodesParent);
}

bool isMachineMsiInstalled() {
    return isAnyUpgradeCodeRegistered(HKEY_LOCAL_MACHINE, installation::kMachineUpgradeCodesParent);
}

// Returned as stored: unlike the MSI folders below, a trailing backslash is not trimmed.
std::wstring getExeInstallFolder(const profiles::UserProfile& profile) {
    return readRegistryString(profile.hiveRoot(), installation::exeUninstallEntryKey(), kInstallLocationValue)
        .value_or(std::wstring());
}

std::wstring getUserMsiInstallFolder(const profiles::UserProfile& profile) {
    return trimTrailingBackslash(
        readRegistryString(profile.hiveRoot(), installation::kMsiProductKey, kOriginalInstallPathValue)
            .value_or(std::wstring()));
}

std::wstring getMachineMsiInstallFolder() {
    std::optional<std::wstring> folder =
        readRegistryString(HKEY_LOCAL_MACHINE, installation::kMsiProductKey, kOriginalInstallPathValue);
    // A value that exists but is empty also leads to the second key, so an empty entry in the
    // first cannot hide a real folder.
    if (!folder || folder->empty()) {
        folder = readRegistryString(HKEY_LOCAL_MACHINE, installation::kMsiProductKeyWow64, kOriginalInstallPathValue);
    }
    return trimTrailingBackslash(folder.value_or(std::wstring()));
}

// Plain concatenation; the suffix brings its own separator, and nothing here checks that the
// folder exists.
std::wstring getUpdateFolder(const profiles::UserProfile& profile) {
    return profile.localAppData() + kUpdateFolderSuffix;
}
