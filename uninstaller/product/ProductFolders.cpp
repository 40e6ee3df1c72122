/*
 * Builds the product's folder paths from one table of names and answers whether a path lies below
 * a given folder. The table feeds both getProductFolders overloads and, through them,
 * getClientFolders, so a new name there also widens where clients may run from. isStrictlyInside
 * is the shared containment test behind the self-removal list and isInsideAnyFolder. It compares
 * text only and never looks at the disk.
 */
#include "uninstaller/product/ProductFolders.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"

#include <windows.h>

namespace {

// The first name has two parts, so the product folder is "Brant Ember" and the shared "Programs"
// above it is not listed.
const wchar_t* const kProductFolderNames[] = {L"Programs\\Brant Ember", L"BrantEmberLauncher",
                                              L"BrantEmberLauncher_arm", L"BrantEmber", L"BrantTalvoLauncher"};

bool isStrictlyInside(const std::wstring& path, const std::wstring& folder) {
    // The closing backslash keeps "C:\L\BrantEmberLauncher\x" from counting as inside
    // "C:\L\BrantEmber". The folder itself is not inside either, since the path must be longer
    // than the prefix.
    const std::wstring prefix = ensureTrailingBackslash(folder);
    return path.size() > prefix.size() && compareIgnoreCase(path.substr(0, prefix.size()), prefix) == 0;
}

// "C:\Talvo" or "\\server\share\Talvo"; a root, or a relative path, would accept a client of
// that name from anywhere on the drive.
bool isFolderBelowARoot(const std::wstring& folder) {
    if (folder.rfind(L"\\\\", 0) == 0) {
        const size_t share = folder.find(L'\\', 2);
        return share != std::wstring::npos && folder.find(L'\\', share + 1) != std::wstring::npos &&
               folder.back() != L'\\';
    }
    return folder.size() > 3 && folder[1] == L':' && folder[2] == L'\\';
}

}  // namespace

std::vector<std::wstring> getProductFolders(const std::wstring& localAppData) {
    std::vector<std::wstring> folders;
    for (const wchar_t* name : kProductFolderNames) {
        folders.push_back(joinStrings({localAppData, name}, L"\\"));
    }
    return folders;
}

std::vector<std::wstring> getProductFolders(const profiles::UserProfile& profile) {
    const std::wstring& localAppData = profile.localAppData();
    return localAppData.empty() ? std::vector<std::wstring>{} : getProductFolders(localAppData);
}

std::vector<std::wstring> getFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                      const std::vector<std::wstring>& productFolders) {
    std::vector<std::wstring> folders{ownFolder};
    for (const std::wstring& productFolder : productFolders) {
        if (productFolder.empty() || !isStrictlyInside(ownFolder, productFolder)) {
            continue;
        }
        std::wstring folder = getParentPath(ownFolder);
        // Each parent is shorter, so length alone ends the climb: from "C:\L\BrantEmber\a\b" it
        // adds "a", then "BrantEmber" (equal length), and stops at "C:\L".
        while (folder.size() >= productFolder.size()) {
            folders.push_back(folder);
            folder = getParentPath(folder);
        }
        break;
    }
    return folders;
}

std::vector<std::wstring> getClientFolders(const std::wstring& localAppData, const std::wstring& exeInstallFolder) {
    std::vector<std::wstring> folders;
    if (!localAppData.empty()) {
        folders = getProductFolders(localAppData);
    }
    // Trimmed first because the share branch of isFolderBelowARoot rejects a path that ends in a
    // backslash.
    const std::wstring installFolder = trimTrailingBackslash(exeInstallFolder);
    if (isFolderBelowARoot(installFolder)) {
        folders.push_back(installFolder);
    }
    return folders;
}

bool isInsideAnyFolder(const std::wstring& path, const std::vector<std::wstring>& folders) {
    for (const std::wstring& folder : folders) {
        if (!folder.empty() && isStrictlyInside(path, folder)) {
            return true;
        }
    }
    return false;
}
