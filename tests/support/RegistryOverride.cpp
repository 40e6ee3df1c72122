#include "tests/support/RegistryOverride.h"

#include <atomic>

namespace testing_support {

namespace {

const wchar_t* const kScratchParent = L"Software\\TalvoUninstallerTests";

common::UniqueHkey createKeyBelow(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    return key;
}

std::wstring uniqueScratchPath() {
    static std::atomic<unsigned> counter{0};
    return std::wstring(kScratchParent) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
}

}  // namespace

RegistryOverride::RegistryOverride() : scratchPath_(uniqueScratchPath()) {
    // The scratch keys live under the real HKCU, opened before any redirection.
    currentUser_ = createKeyBelow(HKEY_CURRENT_USER, scratchPath_ + L"\\HKCU");
    localMachine_ = createKeyBelow(HKEY_CURRENT_USER, scratchPath_ + L"\\HKLM");
    RegOverridePredefKey(HKEY_CURRENT_USER, currentUser_.get());
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, localMachine_.get());
}

RegistryOverride::~RegistryOverride() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    currentUser_.reset();
    localMachine_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath_.c_str());
}

void setRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName, const std::wstring& value) {
    common::UniqueHkey key = createKeyBelow(root, subKey);
    RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void createRegistryKey(HKEY root, const std::wstring& subKey) { createKeyBelow(root, subKey); }

bool registryValueExists(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return false;
    }
    return RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace testing_support
