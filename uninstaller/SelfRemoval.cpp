#include "uninstaller/SelfRemoval.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/OwnFileAside.h"
#include "uninstaller/ProductFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {

// A name that GetTempFileNameW makes: TVO, hexadecimal digits, ".tmp".
bool isPlainTemporaryName(const std::wstring& name) {
    return !name.empty() && name.find_first_not_of(L"TVO0123456789ABCDEFabcdef.tmp") == std::wstring::npos;
}

std::vector<std::wstring> productFolders() {
    const std::wstring localAppData = getSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    return localAppData.empty() ? std::vector<std::wstring>{} : getProductFolders(localAppData);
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
    const std::vector<std::wstring> folders = getFoldersToRemoveAfterExit(folder, productFolders());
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
