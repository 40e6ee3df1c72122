#include "uninstaller/registry/Registry.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/registry/RegistryPath.h"
#include "uninstaller/registry/RegistryTreeDeletion.h"

#include <vector>

namespace {

constexpr DWORD kFirstQueryBytes = 2080;

std::wstring textUpToNul(const std::vector<BYTE>& buffer) {
    const auto* units = reinterpret_cast<const wchar_t*>(buffer.data());
    const size_t capacity = buffer.size() / sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && units[length] != L'\0') {
        ++length;
    }
    return std::wstring(units, length);
}

}  // namespace

std::wstring readRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<BYTE> buffer(kFirstQueryBytes, 0);
    DWORD type = 0;
    DWORD size = kFirstQueryBytes;
    const LSTATUS status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, buffer.data(), &size);
    if (status == ERROR_SUCCESS) {
        return textUpToNul(buffer);
    }
    if (status == ERROR_MORE_DATA) {
        // Room for one more unit so that a value stored without its NUL still ends in one.
        buffer.assign(size + sizeof(wchar_t), 0);
        DWORD largerSize = size;
        RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, buffer.data(), &largerSize);
        return textUpToNul(buffer);
    }
    return {};
}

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
    if (status != ERROR_SUCCESS) {
        return;
    }
    RegDeleteValueW(key.get(), valueName.c_str());
}
