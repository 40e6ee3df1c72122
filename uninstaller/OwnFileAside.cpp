#include "uninstaller/OwnFileAside.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "uninstaller/HiddenCommand.h"
#include "uninstaller/KeptFiles.h"
#include "uninstaller/ProductFolders.h"
#include "uninstaller/SelfRemoval.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <optional>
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

std::vector<std::wstring> findFoldersToRemoveAfterExit(const std::wstring& ownFolder) {
    std::vector<FileIdentity> products;
    for (const std::wstring& folder : getCurrentUserProductFolders()) {
        if (const std::optional<FileIdentity> identity = identityOfPath(folder)) {
            products.push_back(*identity);
        }
    }
    std::vector<std::wstring> folders;
    // A drive ("C:") is never looked at: its identity is that of its current folder.
    for (std::wstring folder = ownFolder; folder.find(L'\\') != std::wstring::npos; folder = getParentPath(folder)) {
        folders.push_back(folder);
        const std::optional<FileIdentity> identity = identityOfPath(folder);
        if (identity && std::find(products.begin(), products.end(), *identity) != products.end()) {
            return folders;
        }
    }
    return {ownFolder};
}

std::wstring getFolderOutsideOwnFolders(const std::wstring& ownFolder) {
    if (ownFolder.empty()) {
        return {};
    }
    return getParentPath(findFoldersToRemoveAfterExit(ownFolder).back());
}

std::wstring moveOwnFileAside(const std::wstring& own, const std::wstring& fallbackFolder) {
    std::wstring temporaryFolder = trimTrailingBackslash(getTempPath());
    // A %TEMP% inside a product folder goes with it.
    if (!temporaryFolder.empty() && uninstaller::isInsideProductFolder(temporaryFolder + L"\\TVO.tmp")) {
        temporaryFolder.clear();
    }
    const std::wstring moved = moveOwnFileInto(own, temporaryFolder);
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
