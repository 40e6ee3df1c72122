#include "uninstaller/removal/OwnFileAside.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "uninstaller/removal/HiddenCommand.h"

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

}  // namespace

std::vector<std::wstring> findFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                       const std::vector<std::wstring>& productFolders) {
    std::vector<FileIdentity> products;
    for (const std::wstring& folder : productFolders) {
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

std::wstring getFolderOutsideOwnFolders(const std::wstring& ownFolder,
                                        const std::vector<std::wstring>& productFolders) {
    if (ownFolder.empty()) {
        return {};
    }
    return getParentPath(findFoldersToRemoveAfterExit(ownFolder, productFolders).back());
}

std::wstring moveOwnFileAside(const std::wstring& own, const std::wstring& fallbackFolder,
                              const std::vector<std::wstring>& productFolders) {
    std::wstring temporaryFolder = trimTrailingBackslash(getTempPath());
    // A %TEMP% inside a product folder goes with it.
    if (!temporaryFolder.empty() &&
        isBelowAnyFolder(temporaryFolder + L"\\TVO.tmp", identitiesOfPaths(productFolders))) {
        temporaryFolder.clear();
    }
    const std::wstring moved = moveOwnFileInto(own, temporaryFolder);
    return moved.empty() ? moveOwnFileInto(own, fallbackFolder) : moved;
}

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

bool deleteMovedFileAfterExit(const std::wstring& moved) {
    const std::wstring command =
        buildSelfRemovalCommand(getSpecialFolderPath(CSIDL_SYSTEM), getFileName(moved));
    if (command.empty()) {
        return false;
    }
    runHiddenCommand(command, ensureTrailingBackslash(getParentPath(moved)));
    return true;
}
