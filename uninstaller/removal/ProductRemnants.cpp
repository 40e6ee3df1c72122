#include "uninstaller/removal/ProductRemnants.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/removal/ProductProcesses.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/product/ProductItems.h"
#include "uninstaller/product/ProtocolHandlers.h"
#include "uninstaller/registry/Registry.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace uninstaller {

namespace {

using namespace product_items;

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Adds every file and link inside `root`, and every folder that holds nothing else, except
// the kept files and the folders on their way. Links are named, never entered. Walked with a
// list of its own instead of recursion, so that no depth of folders can exhaust the stack.
void collectRemainingEntries(const std::wstring& root, const KeptFiles& kept, std::vector<std::wstring>& items) {
    struct Visit {
        std::wstring folder;
        size_t itemsBefore;
        bool listed;
    };
    std::vector<Visit> pending{{root, 0, false}};
    while (!pending.empty()) {
        Visit& visit = pending.back();
        if (visit.listed) {
            // Everything below it has been looked at: a folder with nothing left in it counts itself.
            if (items.size() == visit.itemsBefore && !kept.leadsToOne(visit.folder)) {
                items.push_back(visit.folder);
            }
            pending.pop_back();
            continue;
        }
        visit.listed = true;
        visit.itemsBefore = items.size();
        const std::wstring folder = visit.folder;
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
        std::vector<std::wstring> subfolders;
        for (const WIN32_FIND_DATAW& found : entries) {
            const std::wstring full = folder + L"\\" + found.cFileName;
            const ULONGLONG size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            if (isFolder(found.dwFileAttributes) && !isLink(found.dwFileAttributes)) {
                subfolders.push_back(full);
            } else if (!kept.holds(full, size)) {
                items.push_back(full);
            }
        }
        // Pushed last to first, so that they are taken in order; `visit` is not used past here.
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder) {
            pending.push_back({*subfolder, 0, false});
        }
    }
}

void collectRemainingFolder(const std::wstring& folder, const KeptFiles& kept, std::vector<std::wstring>& items) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (!isFolder(attributes) || isLink(attributes)) {
        items.push_back(folder);
        return;
    }
    collectRemainingEntries(folder, kept, items);
}

void collectRemainingRegistryItems(const profiles::UserProfile& profile, std::vector<std::wstring>& items) {
    if (profile.classesRoot() != nullptr) {
        for (const auto& name : getProtocolHandlerNames()) {
            if (registryKeyExists(profile.classesRoot(), name)) {
                items.push_back(L"HKCU\\" + joinStrings({kClassesKey, name}, L"\\"));
            }
        }
    }
    std::vector<std::wstring> keys;
    // The uninstall keeps these for the MSI installations that use them.
    if (!isUserMsiInstalled(profile)) {
        keys.push_back(kNativeClientKey);
    }
    if (!isMachineMsiInstalled()) {
        keys.push_back(kClientSettingsKey);
    }
    keys.push_back(kProtocolExecuteKey);
    keys.push_back(kTeamsKey);
    for (const std::wstring& key : keys) {
        if (registryKeyExists(profile.hiveRoot(), key)) {
            items.push_back(L"HKCU\\" + key);
        }
    }
    common::UniqueHkey runKey;
    if (RegOpenKeyExW(profile.hiveRoot(), kRunKey, 0, KEY_READ, runKey.put()) == ERROR_SUCCESS &&
        RegQueryValueExW(runKey.get(), kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        items.push_back(std::wstring(L"HKCU\\") + kRunKey + L", value " + kRunValue);
    }
}

}  // namespace

std::vector<std::wstring> findRemainingProductItems(const profiles::UserProfile& profile, const std::wstring& ownPath) {
    KeptFiles kept;
    kept.add(ownPath);
    return findRemainingProductItems(profile, kept);
}

std::vector<std::wstring> findRemainingProductItems(const profiles::UserProfile& profile, const KeptFiles& kept,
                                                    ProcessScope scope) {
    std::vector<std::wstring> items;
    if (isExeInstalled(profile)) {
        items.push_back(L"HKCU\\" + installation::exeUninstallEntryKey());
    }
    const std::vector<std::wstring> leftBySteps = findItemsLeftBySteps(profile, kept, scope);
    items.insert(items.end(), leftBySteps.begin(), leftBySteps.end());
    return items;
}

std::vector<std::wstring> findItemsLeftBySteps(const profiles::UserProfile& profile, const std::wstring& ownPath) {
    KeptFiles kept;
    kept.add(ownPath);
    return findItemsLeftBySteps(profile, kept);
}

std::vector<std::wstring> findItemsLeftBySteps(const profiles::UserProfile& profile, const KeptFiles& kept,
                                               ProcessScope scope) {
    std::vector<std::wstring> items;
    collectRemainingRegistryItems(profile, items);
    const std::wstring& localAppData = profile.localAppData();
    const std::wstring installFolder = getExeInstallFolder(profile);
    for (const std::wstring& process :
         describeRunningProductProcesses(getClientFolders(localAppData, installFolder), kept, scope)) {
        items.push_back(L"running " + process);
    }
    std::vector<std::wstring> productFolders;
    if (localAppData.empty()) {
        // The folder step could not name them, so nothing says they are gone.
        items.push_back(kUnnamedProductFolders);
    } else {
        productFolders = getProductFolders(localAppData);
        for (const std::wstring& folder : productFolders) {
            collectRemainingFolder(folder, kept, items);
        }
    }
    // The install folder the entry names is looked at too when it is none of those (the
    // local application-data folder named differently than at the installation): what is in
    // it is still the product's, so the entry must not go.
    for (const std::wstring& namedFolder : getClientFolders({}, installFolder)) {
        const std::optional<FileIdentity> identity = identityOfPath(toExtendedLengthPath(namedFolder));
        const std::vector<FileIdentity> known = identitiesOfPaths(productFolders);
        if (identity && std::find(known.begin(), known.end(), *identity) == known.end()) {
            collectRemainingFolder(namedFolder, kept, items);
        }
    }
    const std::wstring& desktop = profile.desktop();
    if (!desktop.empty()) {
        collectRemainingFolder(joinStrings({desktop, kDesktopShortcut}, L"\\"), kept, items);
    }
    const std::wstring& programs = profile.startMenuPrograms();
    if (!programs.empty()) {
        collectRemainingFolder(joinStrings({programs, kStartMenuFolder}, L"\\"), kept, items);
    }
    return items;
}

bool isExePresent(const profiles::UserProfile& profile) {
    return isExeInstalled(profile) || isInsideProductFolder(profile, getModulePath()) ||
           !findItemsLeftBySteps(profile, keptFilesOfThisRun()).empty();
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
