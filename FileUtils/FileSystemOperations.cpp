#include "FileUtils/FileNameRules.h"
#include "FileUtils/FileOperationHook.h"
#include "FileUtils/FileUtils.h"
#include "FileUtils/HandleAccess.h"
#include "FileUtils/TreeRemoval.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <direct.h>
#include <filesystem>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using fileutils_detail::announceOperation;

namespace {

// Moves a plain file through a handle opened on it, once that handle shows the file is where
// its name is; where a rename cannot (another volume), copies it and deletes the original
// through the handle. Under Wine a Unix link to a file opens as its target: that gives
// kErrorHandleElsewhere and moves nothing.
bool moveFileThroughHandle(const fs::path& entry, const fs::path& destination, std::error_code& error) {
    const auto failWith = [&error](DWORD code) {
        error = std::error_code(static_cast<int>(code), std::system_category());
        return false;
    };
    DWORD code = ERROR_SUCCESS;
    const common::UniqueHandle folder = handle_access::openFolderByPath(entry.parent_path().wstring(), code);
    if (!folder) {
        return failWith(code);
    }
    const std::wstring folderPath = handle_access::finalPathOf(folder.get());
    const std::wstring name = entry.filename().wstring();
    const common::UniqueHandle file =
        handle_access::openEntry(folder.get(), name, handle_access::EntryKind::File, code);
    if (!file) {
        return failWith(code);
    }
    if (folderPath.empty() || !handle_access::handleIsAt(file.get(), handle_access::childPath(folderPath, name))) {
        return failWith(handle_access::kErrorHandleElsewhere);
    }
    fs::create_directories(destination.parent_path(), error);
    if (error) {
        return false;
    }
    const fs::path target = fs::absolute(destination, error);
    if (error) {
        return false;
    }
    code = handle_access::renameThroughHandle(file.get(), target.wstring(), true);
    if (code == ERROR_NOT_SAME_DEVICE) {
        fs::copy_file(entry, destination, fs::copy_options::overwrite_existing, error);
        if (error) {
            return false;
        }
        code = handle_access::deleteThroughHandle(file.get());
    }
    return code == ERROR_SUCCESS || failWith(code);
}

// Moves the link itself through a handle opened on the link, never on its target. A system
// that opens the target instead (Wine resolves Unix links) would move the target: the move is
// refused there and the link stays where it is.
bool moveLink(const fs::path& link, const fs::path& destination, std::error_code& error) {
    fs::create_directories(destination.parent_path(), error);
    if (error) {
        return false;
    }
    const auto lastError = [] { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); };
    common::UniqueHandle handle(CreateFileW(link.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
    if (!handle.isValid()) {
        error = lastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!GetFileInformationByHandle(handle.get(), &opened)) {
        error = lastError();
        return false;
    }
    if ((opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        error = std::error_code(ERROR_NOT_SUPPORTED, std::system_category());
        return false;
    }
    const std::wstring target = destination.wstring();
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    if (!SetFileInformationByHandle(handle.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        error = lastError();
        return false;
    }
    return true;
}

// Whether the file opens as itself: under Wine a Unix link to a file looks like a plain file
// but opens as its target.
bool opensAsItself(const fs::path& file) {
    DWORD error = ERROR_SUCCESS;
    const common::UniqueHandle folder = handle_access::openFolderByPath(file.parent_path().wstring(), error);
    if (!folder) {
        return false;
    }
    const std::wstring folderPath = handle_access::finalPathOf(folder.get());
    const std::wstring name = file.filename().wstring();
    const common::UniqueHandle opened =
        handle_access::openEntry(folder.get(), name, handle_access::EntryKind::File, error);
    return opened && !folderPath.empty() &&
           handle_access::handleIsAt(opened.get(), handle_access::childPath(folderPath, name));
}

// Copies folders and files as the listings see them: a link is neither entered nor copied, so
// a link to "." cannot nest copies and a linked file's content stays where it is. Throws on
// failure.
void copyTreeWithoutEnteringLinks(const fs::path& source, const fs::path& destination) {
    fs::create_directory(destination);
    fs::recursive_directory_iterator entries(source);
    for (; entries != fs::recursive_directory_iterator(); ++entries) {
        // Lexically: a relative path through the file system would resolve links.
        const fs::path target = destination / entries->path().lexically_relative(source);
        if (fileutils_detail::isReparsePoint(entries->path())) {
            entries.disable_recursion_pending();
        } else if (entries->is_directory()) {
            fs::create_directory(target);
        } else if (opensAsItself(entries->path())) {
            fs::copy_file(entries->path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

// The run-time library's stat refuses a trailing separator ("C:\\dir\\") on Windows.
std::wstring statPath(const std::wstring& path) { return fileutils_detail::withoutTrailingSeparators(path); }

}  // namespace

bool FileUtils::exists(const std::wstring& path) {
    announceOperation("FileUtils::exists");
    struct _stat64i32 status {};
    return _wstat64i32(statPath(path).c_str(), &status) == 0;
}

bool FileUtils::exists(const std::string& path) {
    announceOperation("FileUtils::exists");
    struct _stat64 status {};
    return _wstat64(statPath(toWide(path)).c_str(), &status) == 0;
}

bool FileUtils::remove(const std::string& path) {
    announceOperation("FileUtils::remove");
    return _wremove(toWide(path).c_str()) == 0;
}

bool FileUtils::remove(const std::wstring& path) {
    announceOperation("FileUtils::remove");
    return _wremove(path.c_str()) == 0;
}

bool FileUtils::mkdirIfNotExistsRecursive(const std::string& path) {
    announceOperation("FileUtils::mkdirIfNotExistsRecursive");
    if (dirExists(path)) {
        return true;
    }
    fs::path folder(toWide(path));
    if (folder.filename().empty()) {
        folder = folder.parent_path();
    }
    std::error_code ignored;
    return fs::create_directories(folder, ignored);
}

bool FileUtils::dirExists(const std::string& path) {
    announceOperation("FileUtils::dirExists");
    struct _stat64i32 status {};
    return _wstat64i32(statPath(toWide(path)).c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

bool FileUtils::mkdir(const std::string& path) {
    announceOperation("FileUtils::mkdir");
    return _wmkdir(toWide(path).c_str()) == 0;
}

bool FileUtils::mkdirIfNotExists(const std::string& path) {
    announceOperation("FileUtils::mkdirIfNotExists");
    return dirExists(path) || mkdir(path);
}

bool FileUtils::rename(const std::string& from, const std::string& to) {
    announceOperation("FileUtils::rename");
    return _wrename(toWide(from).c_str(), toWide(to).c_str()) == 0;
}

RenameResult FileUtils::renameWithMessage(const std::string& from, const std::string& to) {
    announceOperation("FileUtils::renameWithMessage");
    if (_wrename(toWide(from).c_str(), toWide(to).c_str()) == 0) {
        return {true, ""};
    }
    const int error = errno;
    return {false, "Could not rename '" + from + "' to '" + to + "'.  errno was " + std::to_string(error) + "\n"};
}

bool FileUtils::removeEmptyDir(const std::string& path) {
    announceOperation("FileUtils::removeEmptyDir");
    return _wrmdir(toWide(path).c_str()) == 0;
}

bool FileUtils::removeNonEmptyDir(const std::string& path, std::error_code& error) {
    announceOperation("FileUtils::removeNonEmptyDir");
    const std::uintmax_t removed = fileutils_detail::removeTreeWithoutFollowingLinks(toWide(path), error);
    return removed > 0 && !error;
}

bool FileUtils::isPosixFileSystem() { return false; }

bool FileUtils::isWindowsFileSystem() { return true; }

void FileUtils::moveDirectory(const std::string& from, const std::string& to, std::error_code& error) {
    announceOperation("FileUtils::moveDirectory");
    fs::rename(fs::path(from), fs::path(to), error);
}

bool FileUtils::moveDirectoryContents(const std::string& from, const std::string& to, std::error_code& error) {
    announceOperation("FileUtils::moveDirectoryContents");
    const fs::path source(toWide(from));
    const fs::path target(toWide(to));
    // This run-time takes a directory link for its target, so links are told by their reparse
    // point and never entered. They are moved once the walk has closed its folders: a link to
    // a folder the walk holds open cannot be moved meanwhile.
    std::vector<std::pair<fs::path, fs::path>> links;
    {
        fs::recursive_directory_iterator entries(source, error);
        if (error) {
            return false;
        }
        // A failure to advance throws, as the iterator's own increment does.
        for (; entries != fs::recursive_directory_iterator(); ++entries) {
            const fs::path entryPath = entries->path();
            const fs::path relativePath = fs::relative(entryPath, source, error);
            if (error) {
                return false;
            }
            const fs::path destination = target / relativePath;
            if (fileutils_detail::isReparsePoint(entryPath)) {
                entries.disable_recursion_pending();
                links.emplace_back(entryPath, destination);
            } else if (fs::is_directory(entryPath, error)) {
                fs::create_directories(destination, error);
                if (error) {
                    return false;
                }
            } else if (error) {
                return false;
            } else if (!moveFileThroughHandle(entryPath, destination, error)) {
                if (error.value() != static_cast<int>(handle_access::kErrorHandleElsewhere)) {
                    return false;
                }
                // A file link that opens as its target (Wine): refused below with the links.
                error.clear();
                links.emplace_back(entryPath, destination);
            }
        }
    }
    for (const auto& [link, destination] : links) {
        if (!moveLink(link, destination, error)) {
            return false;
        }
    }
    return true;
}

bool FileUtils::copyFile(const std::string& source, const std::string& destination) {
    announceOperation("FileUtils::copyFile");
    return CopyFileW(toWide(source).c_str(), toWide(destination).c_str(), FALSE) != FALSE;
}

bool FileUtils::copyFileIfDifferent(const std::string& source, const std::string& destination) {
    announceOperation("FileUtils::copyFileIfDifferent");
    // Judged by size alone.
    if (getFileSize(destination) == getFileSize(source)) {
        return false;
    }
    remove(destination);
    return copyFile(source, destination);
}

bool FileUtils::copyDirectory(const std::string& source, const std::string& destination) {
    announceOperation("FileUtils::copyDirectory");
    try {
        const fs::path sourcePath(source);
        const fs::path destinationPath(destination);
        if (!fs::is_directory(fs::status(sourcePath))) {
            return false;
        }
        std::error_code error;
        if (dirExists(destination) && !removeNonEmptyDir(destination, error)) {
            return false;
        }
        // The copy makes the last level itself.
        const fs::path parent = destinationPath.parent_path();
        if (!parent.empty() && !fs::exists(parent)) {
            fs::create_directories(parent);
        }
        copyTreeWithoutEnteringLinks(sourcePath, destinationPath);
        return true;
    } catch (...) {
        return false;
    }
}

FileDetails FileUtils::getFileDetails(const std::string& path) {
    announceOperation("FileUtils::getFileDetails");
    struct _stat64 status {};
    if (_wstat64(statPath(toWide(path)).c_str(), &status) != 0) {
        return {};
    }
    return {status.st_ctime, status.st_mtime, status.st_size, true};
}
