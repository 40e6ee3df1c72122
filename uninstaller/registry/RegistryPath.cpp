/*
 * Opens registry paths one key at a time so that a link on the way is noticed and not followed. A
 * path is split into names, a fixed root at its start is opened in one step, and each name below
 * is opened under the key before it. The caller gets the key only when the whole walk has
 * succeeded.
 */
#include "uninstaller/registry/RegistryPath.h"

#include <algorithm>
#include <vector>

namespace {

// Empty names are dropped, so a leading, doubled or trailing backslash makes no difference; a path
// of backslashes alone gives no names.
std::vector<std::wstring> pathNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start <= path.size()) {
        // Without a further backslash, find gives npos and min turns it into the path's end. For
        // A\B, start goes 0, 2, 4 and the loop ends past size 3.
        const size_t end = std::min(path.find(L'\\', start), path.size());
        if (end > start) {
            names.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// Compares without case and without regard to locale; -1 means that `fixed` ends at its NUL.
bool sameName(const std::wstring& name, const wchar_t* fixed) {
    return CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), fixed, -1, TRUE) == CSTR_EQUAL;
}

// How many leading names form a fixed root: "Software\Classes", "Software", or none.
size_t fixedRootLength(const std::vector<std::wstring>& names) {
    // The longer root is tried first, since its paths would match plain "Software" as well.
    if (names.size() >= 2 && sameName(names[0], L"Software") && sameName(names[1], L"Classes")) {
        return 2;
    }
    return !names.empty() && sameName(names[0], L"Software") ? 1 : 0;
}

LSTATUS openNames(HKEY root, const std::vector<std::wstring>& names, REGSAM access, common::UniqueHkey& key) {
    // No names would mean the root itself, which is refused.
    if (names.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    const size_t fixedLength = fixedRootLength(names);
    common::UniqueHkey current;
    HKEY parent = root;
    if (fixedLength > 0) {
        const std::wstring fixedRoot = fixedLength == 2 ? names[0] + L'\\' + names[1] : names[0];
        // The caller's rights are asked of the fixed root only when the path ends there.
        const REGSAM fixedAccess = fixedLength == names.size() ? access : KEY_QUERY_VALUE;
        const LSTATUS status = RegOpenKeyExW(root, fixedRoot.c_str(), 0, fixedAccess, current.put());
        if (status != ERROR_SUCCESS) {
            return status;
        }
        parent = current.get();
    }
    for (size_t index = fixedLength; index < names.size(); ++index) {
        const bool last = index + 1 == names.size();
        common::UniqueHkey next;
        // KEY_QUERY_VALUE is added for the link test below. For Software\A\B with KEY_SET_VALUE, A
        // is opened for querying only and B with both rights.
        const LSTATUS status = RegOpenKeyExW(parent, names[index].c_str(), REG_OPTION_OPEN_LINK,
                                             last ? access | KEY_QUERY_VALUE : KEY_QUERY_VALUE, next.put());
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (isRegistryLink(next.get())) {
            return kRegistryLinkOnThePath;
        }
        // The parent had to stay open until its child was; from here `parent` must name the new
        // key.
        current = std::move(next);
        parent = current.get();
    }
    key = std::move(current);
    return ERROR_SUCCESS;
}

}  // namespace

// Only the type is asked for, with no buffer. An ordinary key has no such value, and one of
// another type under that name doesn't make it a link.
bool isRegistryLink(HKEY key) {
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
    return (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) && type == REG_LINK;
}

LSTATUS openKeyWithoutLinks(HKEY root, const std::wstring& subKey, REGSAM access, common::UniqueHkey& key) {
    return openNames(root, pathNames(subKey), access, key);
}

LSTATUS openParentWithoutLinks(HKEY root, const std::wstring& subKey, REGSAM access, common::UniqueHkey& parent,
                               std::wstring& lastName) {
    std::vector<std::wstring> names = pathNames(subKey);
    if (names.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    // Set before anything is opened, so it is filled in even when the open then fails.
    lastName = names.back();
    names.pop_back();
    if (names.empty()) {
        // A key right below the root: the root itself is the parent.
        return RegOpenKeyExW(root, nullptr, 0, access, parent.put());
    }
    return openNames(root, names, access, parent);
}
