#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

namespace testing_support {

// Redirects HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process to fresh scratch keys
// for its lifetime, and deletes the scratch keys afterwards. The real hive is never touched.
class RegistryOverride {
public:
    RegistryOverride();
    ~RegistryOverride();
    RegistryOverride(const RegistryOverride&) = delete;
    RegistryOverride& operator=(const RegistryOverride&) = delete;

private:
    std::wstring scratchPath_;
    common::UniqueHkey currentUser_;
    common::UniqueHkey localMachine_;
};

// Helpers that write through the (possibly redirected) predefined roots.
void setRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName, const std::wstring& value);
void createRegistryKey(HKEY root, const std::wstring& subKey);
bool registryValueExists(HKEY root, const std::wstring& subKey, const std::wstring& valueName);

}  // namespace testing_support
