#include "FileUtils/TreeRemoval.h"

#include "common/ScopedHandles.h"

#include <windows.h>

namespace fileutils_detail {

namespace {

std::error_code lastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

bool isDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

std::uintmax_t removeFolderContents(const std::wstring& folder, std::error_code& error) {
    std::uintmax_t removed = 0;
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!search) {
        error = lastError();
        return removed;
    }
    do {
        if (isDotEntry(entry.cFileName)) {
            continue;
        }
        removed += removeTreeWithoutFollowingLinks(folder + L"\\" + entry.cFileName, error);
        if (error) {
            return removed;
        }
    } while (FindNextFileW(search.get(), &entry));
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        error = lastError();
    }
    return removed;
}

}  // namespace

std::uintmax_t removeTreeWithoutFollowingLinks(const std::wstring& path, std::error_code& error) {
    error.clear();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            error = std::error_code(static_cast<int>(code), std::system_category());
        }
        return 0;
    }
    const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    std::uintmax_t removed = 0;
    if (isDirectory && !isLink) {
        removed = removeFolderContents(path, error);
        if (error) {
            return removed;
        }
    }
    const BOOL deleted = isDirectory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    if (!deleted) {
        error = lastError();
        return removed;
    }
    return removed + 1;
}

}  // namespace fileutils_detail
