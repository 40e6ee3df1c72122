#pragma once

// Other users planted in a test's own world: ProfileList entries under the redirected
// HKEY_LOCAL_MACHINE, profile folders in a scratch folder, hive files saved from scratch keys.

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

namespace profile_testing {

inline const wchar_t* const kUserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
inline const wchar_t* const kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

void setTextValue(HKEY root, const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                  DWORD type = REG_SZ);
void setDwordValue(HKEY root, const std::wstring& subKey, const std::wstring& name, DWORD value);
common::UniqueHkey createKey(HKEY root, const std::wstring& subKey);
bool keyExists(HKEY root, const std::wstring& subKey);

// A ProfileList entry of HKEY_LOCAL_MACHINE, which the test has redirected.
void plantProfileListEntry(const std::wstring& sid, const std::wstring& imagePath, DWORD type = REG_EXPAND_SZ);

// Saves root\subKey as a hive file in Wine's own format (the only one its RegLoadKeyW reads).
LSTATUS saveHiveFile(HKEY root, const std::wstring& subKey, const std::wstring& file);

// A hive file loaded by the test as HKEY_USERS\name, as the system loads a signed-in user's;
// unloaded at the end.
class TestLoadedHive {
public:
    TestLoadedHive(const std::wstring& name, const std::wstring& file);
    ~TestLoadedHive();
    TestLoadedHive(const TestLoadedHive&) = delete;
    TestLoadedHive& operator=(const TestLoadedHive&) = delete;

    LSTATUS loadStatus() const { return loadStatus_; }

private:
    std::wstring name_;
    LSTATUS loadStatus_;
};

// Whether HKEY_USERS\name is there.
bool isLoadedUnderUsers(const std::wstring& name);

}  // namespace profile_testing
