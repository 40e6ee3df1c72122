#include "uninstaller/ProductRemnants.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/InstallationDiscovery.h"
#include "uninstaller/ProcessTermination.h"
#include "uninstaller/ProductFolders.h"
#include "uninstaller/ProductItems.h"
#include "uninstaller/ProtocolHandlers.h"
#include "uninstaller/Registry.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <iterator>

namespace uninstaller {

namespace {

using namespace product_items;

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isSameOrAncestorOf(const std::wstring& folder, const std::wstring& ownPath) {
    const std::wstring prefix = folder + L"\\";
    return compareIgnoreCase(folder, ownPath) == 0 ||
           (ownPath.size() > prefix.size() && compareIgnoreCase(ownPath.substr(0, prefix.size()), prefix) == 0);
}

// Adds every file and link inside `folder`, and every folder that holds nothing else, except
// the own file and the folders on its way. Links are named, never entered.
void collectRemainingEntries(const std::wstring& folder, const std::wstring& ownPath,
                             std::vector<std::wstring>& items) {
    const size_t countBefore = items.size();
    // Sorted, so that the log names the items in the same order on every run.
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (find) {
        do {
            if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0) {
                entries.push_back(entry);
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
        return compareIgnoreCase(a.cFileName, b.cFileName) < 0;
    });
    for (const WIN32_FIND_DATAW& found : entries) {
        const std::wstring full = folder + L"\\" + found.cFileName;
        if (isFolder(found.dwFileAttributes) && !isLink(found.dwFileAttributes)) {
            collectRemainingEntries(full, ownPath, items);
        } else if (compareIgnoreCase(full, ownPath) != 0) {
            items.push_back(full);
        }
    }
    if (items.size() == countBefore && !isSameOrAncestorOf(folder, ownPath)) {
        items.push_back(folder);
    }
}

void collectRemainingFolder(const std::wstring& folder, const std::wstring& ownPath,
                            std::vector<std::wstring>& items) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (!isFolder(attributes) || isLink(attributes)) {
        items.push_back(folder);
        return;
    }
    collectRemainingEntries(folder, ownPath, items);
}

void collectRemainingRegistryItems(std::vector<std::wstring>& items) {
    std::vector<std::wstring> keys;
    for (const auto& name : getProtocolHandlerNames()) {
        keys.push_back(joinStrings({kClassesKey, name}, L"\\"));
    }
    // The uninstall keeps these for the MSI installations that use them.
    if (!isUserMsiInstalled()) {
        keys.push_back(kNativeClientKey);
    }
    if (!isMachineMsiInstalled()) {
        keys.push_back(kClientSettingsKey);
    }
    keys.push_back(kProtocolExecuteKey);
    keys.push_back(kTeamsKey);
    for (const std::wstring& key : keys) {
        if (registryKeyExists(HKEY_CURRENT_USER, key)) {
            items.push_back(L"HKCU\\" + key);
        }
    }
    common::UniqueHkey runKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, runKey.put()) == ERROR_SUCCESS &&
        RegQueryValueExW(runKey.get(), kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        items.push_back(std::wstring(L"HKCU\\") + kRunKey + L", value " + kRunValue);
    }
}

}  // namespace

std::vector<std::wstring> findRemainingProductItems(const std::wstring& ownPath) {
    std::vector<std::wstring> items;
    if (isExeInstalled()) {
        items.push_back(L"HKCU\\" + installation::exeUninstallEntryKey());
    }
    const std::vector<std::wstring> leftBySteps = findItemsLeftBySteps(ownPath);
    items.insert(items.end(), leftBySteps.begin(), leftBySteps.end());
    return items;
}

std::vector<std::wstring> findItemsLeftBySteps(const std::wstring& ownPath) {
    std::vector<std::wstring> items;
    collectRemainingRegistryItems(items);
    // A folder that cannot be named is skipped, as the uninstall skips it.
    const std::wstring localAppData = getSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    const std::vector<std::wstring> clientNames(std::begin(kClientProcessNames), std::end(kClientProcessNames));
    for (const std::wstring& process :
         describeRunningProductProcesses(clientNames, getClientFolders(localAppData, getExeInstallFolder()))) {
        items.push_back(L"running " + process);
    }
    if (!localAppData.empty()) {
        for (const std::wstring& folder : getProductFolders(localAppData)) {
            collectRemainingFolder(folder, ownPath, items);
        }
    }
    const std::wstring desktop = getSpecialFolderPath(CSIDL_DESKTOP);
    if (!desktop.empty()) {
        collectRemainingFolder(joinStrings({desktop, kDesktopShortcut}, L"\\"), ownPath, items);
    }
    const std::wstring programs = getSpecialFolderPath(CSIDL_PROGRAMS);
    if (!programs.empty()) {
        collectRemainingFolder(joinStrings({programs, kStartMenuFolder}, L"\\"), ownPath, items);
    }
    return items;
}

void logRemainingProductItems(const std::vector<std::wstring>& items, size_t limit) {
    for (size_t index = 0; index < items.size() && index < limit; ++index) {
        LOG_WARN("Left behind: " << toNarrow(items[index]));
    }
    if (items.size() > limit) {
        LOG_WARN("Left behind: " << items.size() - limit << " more items");
    }
}

}  // namespace uninstaller
