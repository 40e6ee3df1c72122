#include "uninstaller/ProductFolders.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"

namespace {

const wchar_t* const kProductFolderNames[] = {L"Programs\\Brant Ember", L"BrantEmberLauncher",
                                              L"BrantEmberLauncher_arm", L"BrantEmber", L"BrantTalvoLauncher"};

bool isStrictlyInside(const std::wstring& path, const std::wstring& folder) {
    const std::wstring prefix = ensureTrailingBackslash(folder);
    return path.size() > prefix.size() && compareIgnoreCase(path.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

std::vector<std::wstring> getProductFolders(const std::wstring& localAppData) {
    std::vector<std::wstring> folders;
    for (const wchar_t* name : kProductFolderNames) {
        folders.push_back(joinStrings({localAppData, name}, L"\\"));
    }
    return folders;
}

std::vector<std::wstring> getFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                      const std::vector<std::wstring>& productFolders) {
    std::vector<std::wstring> folders{ownFolder};
    for (const std::wstring& productFolder : productFolders) {
        if (productFolder.empty() || !isStrictlyInside(ownFolder, productFolder)) {
            continue;
        }
        std::wstring folder = getParentPath(ownFolder);
        while (folder.size() >= productFolder.size()) {
            folders.push_back(folder);
            folder = getParentPath(folder);
        }
        break;
    }
    return folders;
}
