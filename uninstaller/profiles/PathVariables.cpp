/*
 * Expands %NAME% markers from a supplied table and checks that a text is a full folder path below
 * a drive or share. Both steps return no value rather than a partial result, so a caller cannot go
 * on with a half-expanded or relative path. The table is searched in order and the first matching
 * name wins.
 */
#include "uninstaller/profiles/PathVariables.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"

#include <windows.h>

#include <array>

namespace profiles {

namespace {

bool isDriveFolder(const std::wstring& path) {
    // More than three characters are needed, so "C:\" itself fails and "C:\U" passes.
    return path.size() > 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// "\\server\share\folder": a server, a share and at least one name below it.
bool isShareFolder(const std::wstring& path) {
    if (path.rfind(L"\\\\", 0) != 0) {
        return false;
    }
    const size_t share = path.find(L'\\', 2);
    if (share == std::wstring::npos || share == 2) {
        return false;
    }
    const size_t below = path.find(L'\\', share + 1);
    // Rejects an empty share name, as in "\\server\\x", and a share with nothing after its
    // backslash.
    return below != std::wstring::npos && below > share + 1 && below + 1 < path.size();
}

}  // namespace

PathVariables machinePathVariables() {
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    const UINT length = GetSystemWindowsDirectoryW(buffer.data(), MAX_PATH);
    // On success the length excludes the terminator; a value of MAX_PATH or more means the path
    // did not fit, and the table stays empty.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    const std::wstring windows(buffer.data(), length);
    // The drive is the first two characters: "C:\Windows" gives "C:".
    return {{L"SystemDrive", windows.substr(0, 2)}, {L"SystemRoot", windows}, {L"windir", windows}};
}

// With SystemDrive as "C:", "%SystemDrive%\Users" has its markers at 0 and 12, so "C:" is added
// and the scan goes on at 13, giving "C:\Users". Inserted values are not scanned again. "%%" has
// an empty name and fails the whole text.
std::optional<std::wstring> expandPathVariables(const std::wstring& text, const PathVariables& variables) {
    std::wstring expanded;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find(L'%', position);
        if (open == std::wstring::npos) {
            expanded.append(text, position, std::wstring::npos);
            break;
        }
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            return std::nullopt;
        }
        const std::wstring name = text.substr(open + 1, close - open - 1);
        const std::wstring* value = nullptr;
        for (const auto& [variable, variableValue] : variables) {
            if (!name.empty() && compareIgnoreCase(variable, name) == 0) {
                value = &variableValue;
                break;
            }
        }
        if (value == nullptr) {
            return std::nullopt;
        }
        expanded.append(text, position, open - position);
        expanded += *value;
        position = close + 1;
    }
    return expanded;
}

std::optional<std::wstring> asFullFolderPath(const std::wstring& text) {
    std::wstring path = text;
    // Stopping at three characters keeps "C:\" whole, so it is then refused as a root.
    while (path.size() > 3 && path.back() == L'\\') {
        path.pop_back();
    }
    if (!isSafePath(path) || (!isDriveFolder(path) && !isShareFolder(path))) {
        return std::nullopt;
    }
    // A doubled separator would name the same folder in a way that prefix checks miss.
    if (path.find(L"\\\\", 2) != std::wstring::npos) {
        return std::nullopt;
    }
    return path;
}

}  // namespace profiles
