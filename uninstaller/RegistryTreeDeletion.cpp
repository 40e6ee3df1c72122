#include "uninstaller/RegistryTreeDeletion.h"

#include "common/ScopedHandles.h"
#include "uninstaller/RegistryPath.h"

#include <array>
#include <vector>

namespace {

// Subkey names are at most 255 characters.
constexpr DWORD kKeyNameUnits = 256;
constexpr REGSAM kWalkAccess = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE;

// RegDeleteKeyW opens the key by name and so follows a link to its target; only a handle
// opened with REG_OPTION_OPEN_LINK names the link itself, and only NtDeleteKey takes a handle.
using NtDeleteKeyFunction = LONG(NTAPI*)(HANDLE);

NtDeleteKeyFunction ntDeleteKey() {
    static const NtDeleteKeyFunction function = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll == nullptr ? nullptr
                                : reinterpret_cast<NtDeleteKeyFunction>(
                                      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDeleteKey")));
    }();
    return function;
}

std::vector<std::wstring> subkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    std::array<wchar_t, kKeyNameUnits> name{};
    for (DWORD index = 0;; ++index) {
        DWORD length = kKeyNameUnits;
        const LSTATUS status = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status == ERROR_SUCCESS) {
            names.emplace_back(name.data(), length);
        }
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
            break;
        }
    }
    return names;
}

LSTATUS deleteKey(HKEY parent, const std::wstring& name) {
    common::UniqueHkey key;
    LSTATUS status = RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, kWalkAccess, key.put());
    if (status != ERROR_SUCCESS) {
        return status;
    }
    LSTATUS firstFailure = ERROR_SUCCESS;
    if (!isRegistryLink(key.get())) {
        // Names are gathered first: deleting while enumerating shifts the indexes.
        for (const std::wstring& child : subkeyNames(key.get())) {
            status = deleteKey(key.get(), child);
            if (status != ERROR_SUCCESS && firstFailure == ERROR_SUCCESS) {
                firstFailure = status;
            }
        }
    }
    const NtDeleteKeyFunction deleteByHandle = ntDeleteKey();
    if (deleteByHandle == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    if (deleteByHandle(key.get()) != 0) {
        return firstFailure != ERROR_SUCCESS ? firstFailure : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS deleteRegistryTreeWithoutFollowingLinks(HKEY root, const std::wstring& subKey) {
    // An empty name would open root itself, which is never ours to delete.
    if (subKey.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    common::UniqueHkey parent;
    std::wstring name;
    const LSTATUS status = openParentWithoutLinks(root, subKey, KEY_QUERY_VALUE, parent, name);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return deleteKey(parent.get(), name);
}
