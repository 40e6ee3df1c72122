#pragma once

#include <string>

// Where the three forms of the product leave their marks. All tests are read-only.

bool isExeInstalled();
bool isUserMsiInstalled();
bool isMachineMsiInstalled();

std::wstring getExeInstallFolder();
std::wstring getUserMsiInstallFolder();
std::wstring getMachineMsiInstallFolder();
std::wstring getUpdateFolder();

// Registry locations, shared with the uninstall steps that remove them.
namespace installation {

extern const wchar_t* const kUninstallKeyParent;
extern const wchar_t* const kUninstallEntryName;
extern const wchar_t* const kMsiProductKey;
extern const wchar_t* const kMsiProductKeyWow64;

// Windows Installer's UpgradeCodes keys (packed GUIDs) under these parents mark the MSI forms.
extern const wchar_t* const kUserUpgradeCodesParent;     // under HKEY_CURRENT_USER
extern const wchar_t* const kMachineUpgradeCodesParent;  // under HKEY_LOCAL_MACHINE
constexpr int kUpgradeCodeCount = 2;
extern const wchar_t* const kUpgradeCodes[kUpgradeCodeCount];

std::wstring exeUninstallEntryKey();

}  // namespace installation
