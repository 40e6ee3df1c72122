#include "uninstaller/FolderLink.h"

#include "common/ScopedHandles.h"

#include <windows.h>

namespace {

// Opened as the link itself (not its target); deleting the handle then deletes only the link.
bool deleteLinkThroughHandle(const std::wstring& link) {
    common::UniqueHandle handle(CreateFileW(link.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        return false;
    }
    // Only what the handle names is deleted, and only if it still is a link.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

}  // namespace

bool removeFolderLink(const std::wstring& link) {
    // RemoveDirectoryW removes a junction or directory symbolic link on Windows.
    if (RemoveDirectoryW(link.c_str())) {
        return true;
    }
    return deleteLinkThroughHandle(link) && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES;
}
