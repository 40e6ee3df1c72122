/*
 * Lists the files and folders of a directory, flat or recursive, and deletes files by name
 * pattern. The flat file listings go through the Win32 find functions and return bare names; the
 * folder and recursive listings use std::filesystem and return absolute paths. The two also fail
 * differently: findFiles gives an empty list for a folder it cannot search, while the
 * std::filesystem walks throw. Deletion works from a listing taken through a held folder handle
 * and checks each file before removing it by path.
 */
#include "FileUtils/FileNameRules.h"
#include "FileUtils/FileOperationHook.h"
#include "FileUtils/FileUtils.h"
#include "FileUtils/HandleAccess.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using fileutils_detail::announceOperation;

namespace {

// The write time is kept beside the name so that sorting by date needs no second query per file.
struct FoundFile {
    std::string name;
    FILETIME lastWriteTime;
};

// Plain files of one folder, in the order the file system gives them.
std::vector<FoundFile> findFiles(const std::wstring& searchPattern) {
    std::vector<FoundFile> files;
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle search(FindFirstFileW(searchPattern.c_str(), &entry));
    // The caller cannot tell a folder that is missing or unreadable from one without files.
    if (!search) {
        return files;
    }
    // FindFirstFileW has already filled in the first entry, so it must be handled before
    // FindNextFileW overwrites it.
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back({toNarrow(std::wstring(entry.cFileName)), entry.ftLastWriteTime});
        }
    } while (FindNextFileW(search.get(), &entry));
    return files;
}

std::string absolutePathText(const fs::path& path) { return toNarrow(fs::absolute(path).wstring()); }

// Walks the whole tree and lists the entries that keep accepts; keep gets true for a folder and
// false for anything else. Paths are made absolute only after the walk. An unreadable or missing
// start folder throws from the iterator's constructor.
template <typename Keep>
std::vector<std::string> collectRecursively(const std::string& directory, Keep keep) {
    std::vector<fs::path> found;
    fs::recursive_directory_iterator entries(fs::path(toWide(directory)));
    for (; entries != fs::recursive_directory_iterator(); ++entries) {
        if (keep(entries->status().type() == fs::file_type::directory)) {
            found.push_back(entries->path());
        }
        // This run-time takes a directory link for its target: listed, but never entered.
        if (fileutils_detail::isReparsePoint(entries->path())) {
            // Affects the next ++entries only, so it has to be set anew at each link and before
            // the loop advances.
            entries.disable_recursion_pending();
        }
    }
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (const fs::path& path : found) {
        paths.push_back(absolutePathText(path));
    }
    return paths;
}

}  // namespace

// Immediate subfolders only, in no set order. status() follows links, so a link to a folder is
// listed as well.
std::vector<std::string> FileUtils::getDirs(const std::string& directory) {
    announceOperation("FileUtils::getDirs");
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(toWide(directory)))) {
        if (entry.status().type() == fs::file_type::directory) {
            folders.push_back(absolutePathText(entry.path()));
        }
    }
    return folders;
}

std::vector<std::string> FileUtils::getDirsRecursive(const std::string& directory) {
    announceOperation("FileUtils::getDirsRecursive");
    return collectRecursively(directory, [](bool isDirectory) { return isDirectory; });
}

std::vector<std::string> FileUtils::getFiles(const std::string& directory) {
    announceOperation("FileUtils::getFiles");
    std::vector<std::string> names;
    for (FoundFile& file : findFiles(toWide(directory + "\\*"))) {
        names.push_back(std::move(file.name));
    }
    return names;
}

// Keeps everything that is not a folder. Unlike getFiles, it returns absolute paths.
std::vector<std::string> FileUtils::getFilesRecursive(const std::string& directory) {
    announceOperation("FileUtils::getFilesRecursive");
    return collectRecursively(directory, [](bool isDirectory) { return !isDirectory; });
}

std::vector<std::string> FileUtils::getFilesSortedByDate(const std::string& directory, bool oldestFirst) {
    announceOperation("FileUtils::getFilesSortedByDate");
    std::vector<FoundFile> files = findFiles(toWide(directory + "\\*"));
    std::sort(files.begin(), files.end(), [oldestFirst](const FoundFile& a, const FoundFile& b) {
        // CompareFileTime gives -1, 0 or 1. Equal times must give false in both directions, as
        // std::sort requires a strict order; files with the same time therefore end up in no set
        // order.
        const LONG order = CompareFileTime(&a.lastWriteTime, &b.lastWriteTime);
        return oldestFirst ? order < 0 : order > 0;
    });
    std::vector<std::string> names;
    for (FoundFile& file : files) {
        names.push_back(std::move(file.name));
    }
    return names;
}

// Deletes the plain files directly in the folder whose names end in a match for namePattern:
// ".tmp" takes "a.tmp" but not "a.tmpl". An empty pattern matches every name. Subfolders are left
// alone, and nothing is reported to the caller.
void FileUtils::deleteAllFiles(const std::string& directory, const std::string& namePattern) {
    announceOperation("FileUtils::deleteAllFiles");
    const std::wstring pattern = toWide(namePattern);
    DWORD error = ERROR_SUCCESS;
    const common::UniqueHandle folder = handle_access::openFolderByPath(toWide(directory), error);
    const std::wstring folderPath = folder ? handle_access::finalPathOf(folder.get()) : std::wstring();
    std::vector<handle_access::FolderEntry> entries;
    // The full listing is taken before the first removal, so deleting cannot disturb the
    // enumeration. Without the folder's final path no entry could be checked, so nothing is
    // deleted.
    if (folderPath.empty() || !handle_access::listFolder(folder.get(), entries, error)) {
        return;
    }
    const std::string folderText = withTrailingSeparator(directory);
    for (const handle_access::FolderEntry& entry : entries) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !fileutils_detail::nameMatchesPattern(entry.name, pattern)) {
            continue;
        }
        bool isItself = false;
        {
            // The enclosing block closes this handle before remove() runs, because an open handle
            // can block or delay a deletion on Windows.
            const common::UniqueHandle file =
                handle_access::openEntry(folder.get(), entry.name, handle_access::EntryKind::File, error);
            // Under Wine a Unix link to a file opens as its target, which must stay.
            isItself = file && handle_access::handleIsAt(file.get(), handle_access::childPath(folderPath, entry.name));
        }
        // Through remove(), so that a file service put in its place sees every removal. The
        // folder stays held meanwhile, so its entries are the ones just checked.
        if (isItself) {
            // The result is not looked at, so one file that cannot be removed does not stop the
            // rest.
            remove(folderText + toNarrow(entry.name));
        }
    }
}

std::vector<std::string> FileUtils::findAllFilesWithExtension(const std::string& directory,
                                                              const std::string& extension) {
    announceOperation("FileUtils::findAllFilesWithExtension");
    // "TXT" becomes ".TXT" and then ".txt", which matches "A.Txt". An empty extension gets no full
    // stop and keeps all files. Only the part from the last full stop is compared, so ".tar.gz"
    // matches nothing.
    std::string wanted = extension;
    if (!wanted.empty() && wanted.front() != '.') {
        wanted.insert(wanted.begin(), '.');
    }
    wanted = toLowerAscii(wanted);
    std::vector<std::string> matches;
    for (std::string& name : getFiles(directory)) {
        if (wanted.empty() || toLowerAscii(getFileExtension(name)) == wanted) {
            matches.push_back(std::move(name));
        }
    }
    // Orders by character value, so "B.txt" comes before "a.txt".
    std::sort(matches.begin(), matches.end());
    return matches;
}
