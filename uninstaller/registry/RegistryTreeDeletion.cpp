#include "uninstaller/registry/RegistryTreeDeletion.h"

#include "common/ScopedHandles.h"
#include "uninstaller/registry/RegistryPath.h"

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

LSTATUS deleteOpenKey(HKEY key, LSTATUS firstFailure) {
    const NtDeleteKeyFunction deleteByHandle = ntDeleteKey();
    if (deleteByHandle == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    if (deleteByHandle(key) != 0) {
        return firstFailure != ERROR_SUCCESS ? firstFailure : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

// Walked with a list of its own instead of recursion, so that no depth of keys can exhaust the
// stack: each open key waits on the list until its subkeys are gone.
LSTATUS deleteKey(HKEY parent, const std::wstring& name) {
    struct OpenKey {
        common::UniqueHkey key;
        std::vector<std::wstring> children;  // names gathered first: deleting shifts the indexes
        size_t next = 0;
        LSTATUS firstFailure = ERROR_SUCCESS;
    };
    std::vector<OpenKey> pending;
    const auto open = [&pending](HKEY under, const std::wstring& keyName) {
        OpenKey opened;
        const LSTATUS status = RegOpenKeyExW(under, keyName.c_str(), REG_OPTION_OPEN_LINK, kWalkAccess, opened.key.put());
        if (status == ERROR_SUCCESS) {
            if (!isRegistryLink(opened.key.get())) {
                opened.children = subkeyNames(opened.key.get());
            }
            pending.push_back(std::move(opened));
        }
        return status;
    };
    LSTATUS status = open(parent, name);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    for (;;) {
        OpenKey& current = pending.back();
        if (current.next < current.children.size()) {
            const std::wstring child = current.children[current.next++];
            status = open(current.key.get(), child);
            if (status != ERROR_SUCCESS && pending.back().firstFailure == ERROR_SUCCESS) {
                pending.back().firstFailure = status;
            }
            continue;
        }
        status = deleteOpenKey(current.key.get(), current.firstFailure);
        pending.pop_back();
        if (pending.empty()) {
            return status;
        }
        if (status != ERROR_SUCCESS && pending.back().firstFailure == ERROR_SUCCESS) {
            pending.back().firstFailure = status;
        }
    }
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
