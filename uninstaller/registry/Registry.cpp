/*
 * Reads strings, tests for keys and deletes trees and values below a given root. Reading and
 * testing open the whole path in one call, so the system resolves links on it. The deletions go
 * through helpers that stop at a link instead, and their special status is turned into a warning
 * here.
 */
#include "uninstaller/registry/Registry.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/registry/RegistryPath.h"
#include "uninstaller/registry/RegistryTreeDeletion.h"

#include <vector>

// Asks for the size first, then makes up to three reads; a value that outgrows its buffer each
// time is given up as absent.
std::optional<std::wstring> readRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                               bool* expandable) {
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes);
    // The value may grow between the two calls: ask again with the size the last call gave.
    for (int attempt = 0; attempt < 3 && status == ERROR_SUCCESS; ++attempt) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return std::nullopt;
        }
        // One more unit, so that a value stored without its NUL still ends in one.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        // Leaves the extra unit out of the size offered: 10 stored bytes give a buffer of 6 units,
        // 10 bytes to fill and a last unit that stays zero.
        DWORD bufferBytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bufferBytes);
        if (status == ERROR_SUCCESS) {
            // The value may have been replaced since its type was first checked.
            if (type != REG_SZ && type != REG_EXPAND_SZ) {
                return std::nullopt;
            }
            // Written only on success; otherwise the caller's own initial value stands.
            if (expandable != nullptr) {
                *expandable = type == REG_EXPAND_SZ;
            }
            return std::wstring(buffer.data());
        }
        // The failed call has put the size now needed into bufferBytes; clearing the status lets
        // the loop try again.
        if (status == ERROR_MORE_DATA) {
            bytes = bufferBytes;
            status = ERROR_SUCCESS;
        }
    }
    return std::nullopt;
}

// A key that exists but may not be read also counts as absent.
bool registryKeyExists(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    return RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

namespace {

void warnAboutLink(const std::wstring& subKey) {
    LOG_WARN("Registry link on the path, left alone: " << toNarrow(subKey));
}

}  // namespace

// RegDeleteTreeW follows registry links inside the tree (and Wine's deletes the target's
// contents), so the walk is our own.
LSTATUS deleteRegistryTree(HKEY root, const std::wstring& subKey) {
    const LSTATUS status = deleteRegistryTreeWithoutFollowingLinks(root, subKey);
    if (status == kRegistryLinkOnThePath) {
        warnAboutLink(subKey);
    }
    return status;
}

void deleteRegistryValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
    common::UniqueHkey key;
    const LSTATUS status = openKeyWithoutLinks(root, subKey, KEY_SET_VALUE, key);
    if (status == kRegistryLinkOnThePath) {
        warnAboutLink(subKey);
    }
    // Covers the link status too, so the value is deleted only through a key whose path opened
    // fully.
    if (status != ERROR_SUCCESS) {
        return;
    }
    RegDeleteValueW(key.get(), valueName.c_str());
}
