#include "uninstaller/SelfRemoval.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/FolderDeletion.h"
#include "uninstaller/InitLogging.h"
#include "uninstaller/KeptFiles.h"
#include "uninstaller/OwnFileAside.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {

// Exactly a name that GetTempFileNameW makes: "TVO", one to four hexadecimal digits, ".tmp".
// Anything else ("." or ".." among them) never reaches the command's text.
bool isPlainTemporaryName(const std::wstring& name) {
    const std::wstring prefix = L"TVO";
    const std::wstring suffix = L".tmp";
    if (name.size() < prefix.size() + 1 + suffix.size() || name.size() > prefix.size() + 4 + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::wstring digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of(L"0123456789ABCDEFabcdef") == std::wstring::npos;
}

// With %TEMP% inside a product folder the log lies in a folder that goes: it is the program's
// own, so it is closed and removed with the folders above it that it leaves empty.
void removeLogInsideProductFolder() {
    const std::wstring logFolder = getLogFolderPath();
    if (logFolder.empty() || !uninstaller::isInsideProductFolder(getLogFilePath())) {
        return;
    }
    closeLogFile();
    deleteFolderRecursively(logFolder);
    for (std::wstring folder = getParentPath(logFolder); folder.find(L'\\') != std::wstring::npos;
         folder = getParentPath(folder)) {
        const bool insideProductFolder = uninstaller::isInsideProductFolder(folder);
        RemoveDirectoryW(toExtendedLengthPath(folder).c_str());
        if (!insideProductFolder) {
            break;
        }
    }
}

}  // namespace

std::wstring buildSelfRemovalCommand(const std::wstring& systemFolder, const std::wstring& fileName) {
    if (systemFolder.empty() || !isPlainTemporaryName(fileName)) {
        return {};
    }
    // Ten passes: while the file is still there, try to delete it (which fails as long as the
    // program runs) and otherwise wait a second. ping is the one wait that Windows and Wine
    // both have; it is named by its full path, since cmd.exe looks in its current folder first.
    return L"\"" + systemFolder + L"\\cmd.exe\" /d /e:on /v:off /c for /L %i in (1,1,10) do ((if exist " + fileName +
           L" del /f /q " + fileName + L" 2>nul) & (if exist " + fileName + L" \"" + systemFolder +
           L"\\ping.exe\" -n 2 127.0.0.1 >nul))";
}

bool removeOwnFolder(const CommandLine& /*commandLine*/) {
    LOG_DEBUG("");
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    const std::wstring own = getModulePath();
    const std::wstring folder = getParentPath(own);
    const std::vector<std::wstring> folders = findFoldersToRemoveAfterExit(folder);
    const std::wstring outside = getParentPath(folders.back());
    if (systemFolder.empty() || folder.empty() || outside.empty()) {
        LOG_WARN("Own folder left in place: no system folder or no folder around it: " << toNarrow(folder));
        return false;
    }
    // Windows does not remove a folder that a live process has as its current folder; the
    // program ends a moment later, so it never comes back.
    SetCurrentDirectoryW(ensureTrailingBackslash(outside).c_str());

    // Where %TEMP% is missing, too long or not writable, the file goes next to the folders
    // instead; the command deletes it there.
    const std::wstring moved = moveOwnFileAside(own, outside);
    if (moved.empty()) {
        LOG_WARN("Own folder left in place: the program file cannot be moved out of " << toNarrow(folder));
        return false;
    }
    removeLogInsideProductFolder();
    // Emptied now; each goes only when nothing else is left in it.
    for (const std::wstring& emptied : folders) {
        RemoveDirectoryW(toExtendedLengthPath(emptied).c_str());
    }
    deleteMovedFileAfterExit(moved);
    if (GetFileAttributesW(toExtendedLengthPath(folder).c_str()) != INVALID_FILE_ATTRIBUTES) {
        LOG_WARN("Own folder left in place: it is not empty: " << toNarrow(folder));
        return false;
    }
    return true;
}
