/*
 * Opens a folder inside a profile by walking down to it. The path is first compared with the
 * profile folder as text and split into names; then each name is opened relative to the handle
 * above it, checked for being a link, and made the parent of the next. The handle and finalPath
 * advance together, so each child is checked against the place its parent really has.
 */
#include "uninstaller/profiles/ProfileFolderOpening.h"

#include "FileUtils/HandleAccess.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"

#include <optional>
#include <vector>

namespace profiles {

namespace {

// Starts from a fresh OpenedFolder, so an early return never hands out the handle of a folder only
// part of the way down.
OpenedFolder withResult(FolderOpening result, DWORD error = ERROR_SUCCESS) {
    OpenedFolder opened;
    opened.result = result;
    opened.error = error;
    return opened;
}

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The names below `profileFolder` that lead to `path`; none for the profile folder itself, and
// no value when `path` lies elsewhere or holds an empty, "." or ".." name.
std::optional<std::vector<std::wstring>> namesBelow(const std::wstring& profileFolder, const std::wstring& path) {
    const std::wstring base = trimTrailingBackslash(profileFolder);
    const std::wstring target = trimTrailingBackslash(path);
    if (base.empty() || target.size() < base.size() || compareIgnoreCase(target.substr(0, base.size()), base) != 0) {
        return std::nullopt;
    }
    std::vector<std::wstring> names;
    if (target.size() == base.size()) {
        return names;
    }
    // The prefix must end at a whole name: with base C:\Users\ab (11 units), the path C:\Users\abc
    // matches so far, but unit 11 is "c" and not a backslash.
    if (target[base.size()] != L'\\') {
        return std::nullopt;
    }
    // For base C:\Users\ab and path C:\Users\ab\AppData\Local, start is 12, then 20, and the names
    // are AppData and Local.
    size_t start = base.size() + 1;
    for (;;) {
        const size_t end = target.find(L'\\', start);
        std::wstring name = target.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // A ".." would lead back out of the profile although the prefix matched; an empty name
        // comes from a doubled backslash.
        if (name.empty() || name == L"." || name == L"..") {
            return std::nullopt;
        }
        names.push_back(std::move(name));
        if (end == std::wstring::npos) {
            return names;
        }
        start = end + 1;
    }
}

}  // namespace

OpenedFolder openFolderBelowProfile(const std::wstring& profileFolder, const std::wstring& path) {
    const std::optional<std::vector<std::wstring>> names = namesBelow(profileFolder, path);
    if (!names) {
        return withResult(FolderOpening::OutsideProfile);
    }
    DWORD error = ERROR_SUCCESS;
    OpenedFolder opened;
    opened.folder = handle_access::openFolderByPath(trimTrailingBackslash(profileFolder), error);
    if (!opened.folder) {
        return withResult(isMissing(error) ? FolderOpening::Missing : FolderOpening::Failed, error);
    }
    opened.finalPath = handle_access::finalPathOf(opened.folder.get());
    // Without this path no child could be compared with its expected place, so the walk can't
    // begin.
    if (opened.finalPath.empty()) {
        return withResult(FolderOpening::Failed, ERROR_INVALID_HANDLE);
    }
    // Grows in the caller's spelling for reporting a link, while finalPath follows the resolved
    // one.
    std::wstring namedPath = trimTrailingBackslash(profileFolder);
    for (const std::wstring& name : *names) {
        namedPath += L"\\" + name;
        common::UniqueHandle child =
            handle_access::openEntry(opened.folder.get(), name, handle_access::EntryKind::Folder, error);
        if (!child) {
            return withResult(isMissing(error) ? FolderOpening::Missing : FolderOpening::Failed, error);
        }
        const std::wstring expected = handle_access::childPath(opened.finalPath, name);
        const DWORD attributes = handle_access::attributesOf(child.get());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return withResult(FolderOpening::Failed, GetLastError());
        }
        // Under Wine a Unix link opens as its target even so; its handle's path then tells.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !handle_access::handleIsAt(child.get(), expected)) {
            OpenedFolder link = withResult(FolderOpening::LinkOnTheWay);
            link.link = namedPath;
            return link;
        }
        // Ask for the path first: the next line gives the child handle away.
        opened.finalPath = handle_access::finalPathOf(child.get());
        opened.folder = std::move(child);
    }
    opened.result = FolderOpening::Opened;
    return opened;
}

}  // namespace profiles
