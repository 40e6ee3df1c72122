#include "uninstaller/removal/ExeUninstall.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/removal/HandingOverProgram.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/removal/ProductProcesses.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/product/MsiProductCode.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/product/ProductItems.h"
#include "uninstaller/product/ProtocolHandlers.h"
#include "uninstaller/profiles/ProfileFolderOpening.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/removal/FolderDeletion.h"
#include "uninstaller/removal/ProductRemnants.h"

#include <windows.h>

#include <utility>

namespace uninstaller {

namespace {

constexpr int kTerminationPasses = 10;
constexpr DWORD kTerminationDelayMs = 50;

using namespace product_items;

}  // namespace

ExeUninstall::ExeUninstall(const profiles::UserProfile& profile)
    : ExeUninstall(profile, systemProcessTerminationCalls()) {}

ExeUninstall::ExeUninstall(const profiles::UserProfile& profile, ProcessTerminationCalls processCalls)
    : profile_(profile), processCalls_(std::move(processCalls)) {}

void ExeUninstall::uninstall(const UninstallThreadParams& /*params*/) {
    LOG_DEBUG("");
    removeRunValue();
    stopProcesses();
    notifyObservers(&IUninstallCallback::onProgress, 20);
    cleanRegistry();
    notifyObservers(&IUninstallCallback::onProgress, 40);
    removeAppDataFolders();
    notifyObservers(&IUninstallCallback::onProgress, 80);
    removeShortcuts();
    finishOrKeepUninstallEntry();
}

void ExeUninstall::removeRunValue() {
    LOG_DEBUG("");
    // First of all, so that a client left half-removed by a cut-off run does not start at the
    // next logon.
    deleteRegistryValue(profile_.hiveRoot(), kRunKey, kRunValue);
}

void ExeUninstall::stopProcesses() {
    LOG_DEBUG("");
    const std::vector<std::wstring> folders = getClientFolders(profile_.localAppData(), getExeInstallFolder(profile_));
    if (processCalls_.injected) {
        for (const wchar_t* name : kClientProcessNames) {
            terminateProcessesByName(name, folders, kTerminationPasses, kTerminationDelayMs, processCalls_);
        }
        return;
    }
    // Every program running from the product's folders is the product's, whatever its name: any
    // of them keeps its image, and with it the folder.
    endProductProcesses(folders, getProductFolders(profile_), keptFilesOfThisRun(), kTerminationPasses,
                        kTerminationDelayMs, processScope());
}

void ExeUninstall::cleanRegistry() {
    LOG_DEBUG("");
    // A user without a classes hive has no protocol handlers.
    if (profile_.classesRoot() != nullptr) {
        for (const auto& name : getProtocolHandlerNames()) {
            deleteRegistryTree(profile_.classesRoot(), name);
        }
    }
    if (isUserMsiInstalled(profile_)) {
        keepNativeClientKeyForUserMsi();
    } else {
        deleteRegistryTree(profile_.hiveRoot(), kNativeClientKey);
    }
    if (isMachineMsiInstalled()) {
        // The machine-wide installation still uses the client's settings.
        LOG_DEBUG("AllUSERS msi installed");
    } else {
        deleteRegistryTree(profile_.hiveRoot(), kClientSettingsKey);
    }
    deleteRegistryTree(profile_.hiveRoot(), kProtocolExecuteKey);
    deleteRegistryTree(profile_.hiveRoot(), kTeamsKey);
}

// The per-user MSI installation keeps its install path in that key; its own uninstaller reads
// it to know where it runs from.
void ExeUninstall::keepNativeClientKeyForUserMsi() {
    std::wstring productCodes;
    for (const MsiInstallation& installation : findMsiInstallations(profile_)) {
        if (!installation.perMachine) {
            productCodes = joinStrings(installation.productCodes, L" ");
        }
    }
    LOG_INFO("Kept HKCU\\" << toNarrow(kNativeClientKey) << " for the per-user MSI installation"
                           << (productCodes.empty() ? "" : " ") << toNarrow(productCodes));
}

void ExeUninstall::removeAppDataFolders() {
    LOG_DEBUG("");
    const std::wstring& localAppData = profile_.localAppData();
    if (localAppData.empty()) {
        // The paths would otherwise name folders at the root of the current drive.
        LOG_DEBUG("No local application-data folder");
        return;
    }
    for (const std::wstring& folder : getProductFolders(localAppData)) {
        // A client restarted since the last look would keep its files in use.
        stopProcesses();
        if (isReachableBelowProfile(folder)) {
            removeFolder(folder);
        }
    }
}

void ExeUninstall::removeShortcuts() {
    LOG_DEBUG("");
    const std::wstring& desktop = profile_.desktop();
    if (desktop.empty()) {
        LOG_DEBUG("No desktop folder");
    } else if (isReachableBelowProfile(joinStrings({desktop, kDesktopShortcut}, L"\\"))) {
        DeleteFileW(joinStrings({desktop, kDesktopShortcut}, L"\\").c_str());
    }
    const std::wstring& programs = profile_.startMenuPrograms();
    if (programs.empty()) {
        LOG_DEBUG("No Start-menu programs folder");
    } else if (isReachableBelowProfile(joinStrings({programs, kStartMenuFolder}, L"\\"))) {
        deleteFolderRecursively(joinStrings({programs, kStartMenuFolder}, L"\\"));
    }
}

void ExeUninstall::removeFolder(const std::wstring& path) { deleteFolderRecursively(trimTrailingBackslash(path)); }

// The item itself may be a link: the removal takes the link and never enters it.
bool ExeUninstall::isReachableBelowProfile(const std::wstring& item) {
    if (!forAnyProfile_) {
        return true;
    }
    const profiles::OpenedFolder parent =
        profiles::openFolderBelowProfile(profile_.profileFolder(), getParentPath(item));
    switch (parent.result) {
        case profiles::FolderOpening::Opened:
            return true;
        case profiles::FolderOpening::Missing:
            // Nothing of the product can be there.
            return false;
        case profiles::FolderOpening::LinkOnTheWay:
            LOG_WARN("Link on the way, left alone: " << toNarrow(parent.link) << " (to " << toNarrow(item) << ")");
            break;
        case profiles::FolderOpening::OutsideProfile:
            LOG_WARN("Outside the profile folder, left alone: " << toNarrow(item));
            break;
        case profiles::FolderOpening::Failed:
            LOG_WARN("Cannot open the way, error " << parent.error << ", left alone: " << toNarrow(item));
            break;
    }
    itemsLeftAtLinks_.push_back(item);
    return false;
}

void ExeUninstall::removeFilesOfEndedHandingOverProgram() {
    // It waits for this run and removes its own file afterwards; one that was ended meanwhile
    // never will, so its file goes with the folders now.
    if (handingOverProgram().processId == 0 || isHandingOverProgramRunning()) {
        return;
    }
    const std::wstring image = handingOverProgram().imagePath;
    if (GetFileAttributesW(toExtendedLengthPath(image).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    LOG_INFO("The program that handed over has ended; its file goes now: " << toNarrow(image));
    for (const std::wstring& folder : getClientFolders(profile_.localAppData(), getExeInstallFolder(profile_))) {
        if (isBelowAnyFolder(image, identitiesOfPaths({folder}))) {
            removeFolder(folder);
        }
    }
}

bool ExeUninstall::finishOrKeepUninstallEntry() {
    LOG_DEBUG("");
    removeFilesOfEndedHandingOverProgram();
    const std::wstring own = getModulePath();
    std::vector<std::wstring> left = findItemsLeftBySteps(profile_, keptFilesOfThisRun(), processScope());
    left.insert(left.end(), itemsLeftAtLinks_.begin(), itemsLeftAtLinks_.end());
    if (!left.empty()) {
        logRemainingProductItems(left);
        LOG_WARN("Kept the uninstaller and the uninstall entry so that a later run can finish");
        return false;
    }
    deleteRegistryTree(profile_.hiveRoot(), installation::exeUninstallEntryKey());
    if (isExeInstalled(profile_)) {
        logRemainingProductItems({L"HKCU\\" + installation::exeUninstallEntryKey()});
        return false;
    }
    // The steps emptied the folder the program runs from, all but its own file.
    if (isInsideProductFolder(profile_, own)) {
        notifyObservers(&IUninstallCallback::onSelfRemovalRequired);
    }
    return true;
}

}  // namespace uninstaller
