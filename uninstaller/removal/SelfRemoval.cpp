#include "uninstaller/removal/SelfRemoval.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/removal/FolderDeletion.h"
#include "uninstaller/removal/OwnFileAside.h"
#include "uninstaller/run/InitLogging.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {

// With %TEMP% inside a product folder the log lies in a folder that goes: it is the program's
// own, so it is closed and removed with the folders above it that it leaves empty.
void removeLogInsideProductFolder(const profiles::UserProfile& caller) {
    const std::wstring logFolder = getLogFolderPath();
    if (logFolder.empty() || !uninstaller::isInsideProductFolder(caller, getLogFilePath())) {
        return;
    }
    closeLogFile();
    deleteFolderRecursively(logFolder);
    for (std::wstring folder = getParentPath(logFolder); folder.find(L'\\') != std::wstring::npos;
         folder = getParentPath(folder)) {
        const bool insideProductFolder = uninstaller::isInsideProductFolder(caller, folder);
        RemoveDirectoryW(toExtendedLengthPath(folder).c_str());
        if (!insideProductFolder) {
            break;
        }
    }
}

}  // namespace

bool removeOwnFolder(const profiles::UserProfile& caller) {
    LOG_DEBUG("");
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    const std::wstring own = getModulePath();
    const std::wstring folder = getParentPath(own);
    const std::vector<std::wstring> productFolders = getProductFolders(caller);
    const std::vector<std::wstring> folders = findFoldersToRemoveAfterExit(folder, productFolders);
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
    const std::wstring moved = moveOwnFileAside(own, outside, productFolders);
    if (moved.empty()) {
        LOG_WARN("Own folder left in place: the program file cannot be moved out of " << toNarrow(folder));
        return false;
    }
    removeLogInsideProductFolder(caller);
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
