#include "uninstaller/ExeUninstall.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/FolderDeletion.h"
#include "uninstaller/InstallationDiscovery.h"
#include "uninstaller/ProductFolders.h"
#include "uninstaller/ProductItems.h"
#include "uninstaller/ProtocolHandlers.h"
#include "uninstaller/Registry.h"

#include <windows.h>
#include <shlobj.h>

#include <utility>

namespace uninstaller {

namespace {

constexpr int kTerminationAttempts = 10;
constexpr DWORD kTerminationDelayMs = 50;

const char* const kProcessNames[] = {"BrantCollabHost.exe", "Talvo.exe"};

using namespace product_items;

}  // namespace

ExeUninstall::ExeUninstall() : ExeUninstall(systemProcessTerminationCalls()) {}

ExeUninstall::ExeUninstall(ProcessTerminationCalls processCalls) : processCalls_(std::move(processCalls)) {}

void ExeUninstall::uninstall(const UninstallThreadParams& /*params*/) {
    LOG_DEBUG("");
    stopProcesses();
    notifyObservers(&IUninstallCallback::onProgress, 20);
    cleanRegistry();
    notifyObservers(&IUninstallCallback::onProgress, 40);
    removeAppDataFolders();
    notifyObservers(&IUninstallCallback::onProgress, 80);
    removeShortcuts();
}

void ExeUninstall::stopProcesses() {
    LOG_DEBUG("");
    for (const char* name : kProcessNames) {
        terminateProcessesByName(toWide(name), kTerminationAttempts, kTerminationDelayMs, processCalls_);
    }
}

void ExeUninstall::cleanRegistry() {
    LOG_DEBUG("");
    deleteRegistryTree(HKEY_CURRENT_USER, installation::exeUninstallEntryKey());
    for (const auto& name : getProtocolHandlerNames()) {
        deleteRegistryTree(HKEY_CURRENT_USER, joinStrings({kClassesKey, name}, L"\\"));
    }
    deleteRegistryTree(HKEY_CURRENT_USER, kNativeClientKey);
    if (isMachineMsiInstalled()) {
        // The machine-wide installation still uses the client's settings.
        LOG_DEBUG("AllUSERS msi installed");
    } else {
        deleteRegistryTree(HKEY_CURRENT_USER, kClientSettingsKey);
    }
    deleteRegistryTree(HKEY_CURRENT_USER, kProtocolExecuteKey);
    deleteRegistryTree(HKEY_CURRENT_USER, kTeamsKey);
    deleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue);
}

void ExeUninstall::removeAppDataFolders() {
    LOG_DEBUG("");
    const std::wstring localAppData = getSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (localAppData.empty()) {
        // The paths would otherwise name folders at the root of the current drive.
        LOG_DEBUG("No local application-data folder");
        return;
    }
    for (const std::wstring& folder : getProductFolders(localAppData)) {
        removeFolder(folder);
    }
}

void ExeUninstall::removeShortcuts() {
    LOG_DEBUG("");
    const std::wstring desktop = getSpecialFolderPath(CSIDL_DESKTOP);
    if (desktop.empty()) {
        LOG_DEBUG("No desktop folder");
    } else {
        DeleteFileW(joinStrings({desktop, kDesktopShortcut}, L"\\").c_str());
    }
    const std::wstring programs = getSpecialFolderPath(CSIDL_PROGRAMS);
    if (programs.empty()) {
        LOG_DEBUG("No Start-menu programs folder");
    } else {
        deleteFolderRecursively(joinStrings({programs, kStartMenuFolder}, L"\\"));
    }
}

void ExeUninstall::removeFolder(const std::wstring& path) {
    const std::wstring own = getModulePath();
    // A substring test: both L\BrantEmberLauncher and L\BrantEmber hold a program that runs
    // from L\BrantEmberLauncher.
    if (containsIgnoreCase(toNarrow(own), toNarrow(path))) {
        notifyObservers(&IUninstallCallback::onSelfRemovalRequired);
    }
    deleteFolderRecursively(trimTrailingBackslash(path));
}

}  // namespace uninstaller
