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

std::wstring exeUninstallEntryKey();

}  // namespace installation
