#include "uninstaller/OwnFileAside.h"

#include "common/PathUtils.h"
#include "uninstaller/HiddenCommand.h"
#include "uninstaller/ProductFolders.h"
#include "uninstaller/SelfRemoval.h"

#include <windows.h>
#include <shlobj.h>

#include <array>
#include <vector>

namespace {

// Gives the new full path, or empty when the file stayed.
std::wstring moveOwnFileInto(const std::wstring& own, const std::wstring& folder) {
    std::array<wchar_t, MAX_PATH> temporaryName{};
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"TVO", 0, temporaryName.data()) == 0) {
        return {};
    }
    if (!MoveFileExW(own.c_str(), temporaryName.data(), MOVEFILE_REPLACE_EXISTING)) {
        // The empty file that GetTempFileNameW made would otherwise stay behind.
        DeleteFileW(temporaryName.data());
        return {};
    }
    return temporaryName.data();
}

}  // namespace

std::wstring getFolderOutsideOwnFolders(const std::wstring& ownFolder) {
    if (ownFolder.empty()) {
        return {};
    }
    const std::wstring localAppData = getSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    const std::vector<std::wstring> productFolders =
        localAppData.empty() ? std::vector<std::wstring>{} : getProductFolders(localAppData);
    return getParentPath(getFoldersToRemoveAfterExit(ownFolder, productFolders).back());
}

std::wstring moveOwnFileAside(const std::wstring& own, const std::wstring& fallbackFolder) {
    const std::wstring moved = moveOwnFileInto(own, trimTrailingBackslash(getTempPath()));
    return moved.empty() ? moveOwnFileInto(own, fallbackFolder) : moved;
}

bool deleteMovedFileAfterExit(const std::wstring& moved) {
    const std::wstring command =
        buildSelfRemovalCommand(getSpecialFolderPath(CSIDL_SYSTEM), getFileName(moved));
    if (command.empty()) {
        return false;
    }
    runHiddenCommand(command, ensureTrailingBackslash(getParentPath(moved)));
    return true;
}
