#pragma once

#include "uninstaller/profiles/UserProfile.h"

#include <string>

// Where the three forms of the product leave their marks: the exe and the per-user MSI forms
// in the user's hive and folders, the per-machine MSI form in the machine's. All tests are
// read-only.

bool isExeInstalled(const profiles::UserProfile& profile);
bool isUserMsiInstalled(const profiles::UserProfile& profile);
bool isMachineMsiInstalled();

std::wstring getExeInstallFolder(const profiles::UserProfile& profile);
std::wstring getUserMsiInstallFolder(const profiles::UserProfile& profile);
std::wstring getMachineMsiInstallFolder();
// The bare folder name when the user's local application-data folder cannot be named.
std::wstring getUpdateFolder(const profiles::UserProfile& profile);

// Registry locations, shared with the uninstall steps that remove them.
namespace installation {

extern const wchar_t* const kUninstallKeyParent;
extern const wchar_t* const kUninstallEntryName;
extern const wchar_t* const kMsiProductKey;
extern const wchar_t* const kMsiProductKeyWow64;

// Windows Installer's UpgradeCodes keys (packed GUIDs) under these parents mark the MSI forms.
extern const wchar_t* const kUserUpgradeCodesParent;     // under the user's hive
extern const wchar_t* const kMachineUpgradeCodesParent;  // under HKEY_LOCAL_MACHINE
constexpr int kUpgradeCodeCount = 2;
extern const wchar_t* const kUpgradeCodes[kUpgradeCodeCount];

std::wstring exeUninstallEntryKey();

}  // namespace installation
