/*
 * Plants registry values, ProfileList entries and hive files for the profile tests, and loads such
 * files under HKEY_USERS. The setters and saveHiveFile go through createKey, so a missing key is
 * created on the way. The hive functions first make an EnabledPrivileges object, because Windows
 * demands these privileges for saving, loading and unloading a hive.
 */
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include "uninstaller/profiles/EnabledPrivileges.h"

namespace profile_testing {

namespace {

const wchar_t* const kProfileList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

}  // namespace

common::UniqueHkey createKey(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    // An existing key is opened with its content intact, so several values can be planted in it
    // one after another.
    RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    return key;
}

bool keyExists(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    return RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

void setTextValue(HKEY root, const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                  DWORD type) {
    const common::UniqueHkey key = createKey(root, subKey);
    // The size is in bytes and includes the closing NUL: "bob" is stored as 4 characters, 8 bytes.
    RegSetValueExW(key.get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void setDwordValue(HKEY root, const std::wstring& subKey, const std::wstring& name, DWORD value) {
    const common::UniqueHkey key = createKey(root, subKey);
    RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void plantProfileListEntry(const std::wstring& sid, const std::wstring& imagePath, DWORD type) {
    setTextValue(HKEY_LOCAL_MACHINE, std::wstring(kProfileList) + L"\\" + sid, L"ProfileImagePath", imagePath, type);
}

LSTATUS saveHiveFile(HKEY root, const std::wstring& subKey, const std::wstring& file) {
    const common::UniqueHkey key = createKey(root, subKey);
    const profiles::EnabledPrivileges privileges({SE_BACKUP_NAME});
    return RegSaveKeyW(key.get(), file.c_str(), nullptr);
}

TestLoadedHive::TestLoadedHive(const std::wstring& name, const std::wstring& file) : name_(name) {
    const profiles::EnabledPrivileges privileges({SE_BACKUP_NAME, SE_RESTORE_NAME});
    loadStatus_ = RegLoadKeyW(HKEY_USERS, name.c_str(), file.c_str());
}

TestLoadedHive::~TestLoadedHive() {
    // Unloads only what this object loaded. After a failed load, the name may belong to a hive
    // that somebody else loaded.
    if (loadStatus_ == ERROR_SUCCESS) {
        // The constructor's privileges object ended with the constructor, so unloading needs one
        // of its own.
        const profiles::EnabledPrivileges privileges({SE_BACKUP_NAME, SE_RESTORE_NAME});
        // Windows refuses to unload a hive while one of its keys is open, so a test must close its
        // handles before this object ends.
        RegUnLoadKeyW(HKEY_USERS, name_.c_str());
    }
}

bool isLoadedUnderUsers(const std::wstring& name) { return keyExists(HKEY_USERS, name); }

}  // namespace profile_testing
