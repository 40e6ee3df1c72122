#include "uninstaller/FolderDeletion.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "uninstaller/FolderLink.h"

#include <windows.h>

#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many files a second thread costs more than it saves.
constexpr size_t kFilesWorthASecondThread = 256;

struct FolderContents {
    std::vector<std::wstring> files;
    std::vector<std::wstring> fileLinks;
    std::vector<std::wstring> links;
    std::vector<std::wstring> foldersDeepestFirst;
};

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

common::UniqueFindHandle findFirstEntry(const std::wstring& pattern, WIN32_FIND_DATAW& entry) {
    common::UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                                   nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // Windows before 7 rejects the basic information level and the large fetch.
    if (!find && GetLastError() == ERROR_INVALID_PARAMETER) {
        find.reset(FindFirstFileW(pattern.c_str(), &entry));
    }
    return find;
}

void collectContents(const std::wstring& folder, FolderContents& contents) {
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find = findFirstEntry(folder + L"\\*", entry);
    if (find) {
        do {
            const wchar_t* name = entry.cFileName;
            if (isFolder(entry.dwFileAttributes) && (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0)) {
                continue;
            }
            std::wstring full = folder + L'\\' + name;
            if (isLink(entry.dwFileAttributes) && isFolder(entry.dwFileAttributes)) {
                contents.links.push_back(std::move(full));
            } else if (isFolder(entry.dwFileAttributes)) {
                collectContents(full, contents);
            } else {
                // A file link is deleted like a file: DeleteFileW removes the link itself. Its
                // attributes are never changed, since that could reach the target.
                (isLink(entry.dwFileAttributes) ? contents.fileLinks : contents.files).push_back(std::move(full));
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    contents.foldersDeepestFirst.push_back(folder);
}

// Clears the read-only attribute, which keeps DeleteFileW and RemoveDirectoryW from acting.
bool clearReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return false;
    }
    return SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// A file that can still not be deleted (in use, or a running image) stays where it is: the
// uninstall names it and keeps itself, so that a later run can finish once it is free.
void deleteFile(const std::wstring& file) {
    if (!DeleteFileW(file.c_str()) && clearReadOnly(file)) {
        DeleteFileW(file.c_str());
    }
}

void removeEmptyFolder(const std::wstring& folder) {
    if (!RemoveDirectoryW(folder.c_str()) && clearReadOnly(folder)) {
        RemoveDirectoryW(folder.c_str());
    }
}

void deleteFiles(const std::vector<std::wstring>& files, size_t first, size_t step) {
    for (size_t i = first; i < files.size(); i += step) {
        deleteFile(files[i]);
    }
}

void deleteAllFiles(const std::vector<std::wstring>& files) {
    if (files.size() < kFilesWorthASecondThread) {
        deleteFiles(files, 0, 1);
        return;
    }
    std::thread helper;
    try {
        helper = std::thread(deleteFiles, std::cref(files), 1, 2);
    } catch (const std::system_error&) {
        deleteFiles(files, 0, 1);
        return;
    }
    deleteFiles(files, 0, 2);
    helper.join();
}

}  // namespace

void deleteFolderRecursively(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // Every call below gets the path unchanged: no name loses a trailing dot or space, none
    // turns into a device, and length is no limit.
    const std::wstring folder = toExtendedLengthPath(path);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && isLink(attributes)) {
        removeFolderLink(folder);
        return;
    }
    FolderContents contents;
    collectContents(folder, contents);
    deleteAllFiles(contents.files);
    for (const auto& fileLink : contents.fileLinks) {
        DeleteFileW(fileLink.c_str());
    }
    for (const auto& link : contents.links) {
        removeFolderLink(link);
    }
    // Succeeds only for folders that are empty now; the others keep what could not go.
    for (const auto& emptied : contents.foldersDeepestFirst) {
        removeEmptyFolder(emptied);
    }
}
