#include "uninstaller/flows/UninstallFlow.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"
#include "localization/LocalizationEngine.h"
#include "logging/Log.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/removal/ProductRemnants.h"
#include "uninstaller/run/FlowMutex.h"
#include "webinstaller/ComApartment.h"
#include "webinstaller/UiEnvironment.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace {

const wchar_t* const kBuiltInMsiContent =
    L"To uninstall Talvo, open the Windows Control Panel, select Talvo, and then select Uninstall.";
const wchar_t* const kBuiltInMsiButton = L"Open control panel";

// Only the MSI texts have built-in fallbacks; the exe texts are used as the table gives them.
ConfirmDialogParams makeConfirmParams(bool isExeInstall) {
    auto& texts = LocalizationEngine::instance();
    ConfirmDialogParams params;
    params.isExeInstall = isExeInstall;
    if (isExeInstall) {
        params.content = texts.getString("UninstallConfirmContent");
        params.actionText = texts.getString("UninstallButtonText");
    } else {
        params.content = texts.getString("UninstallConfirmContentMSI");
        if (params.content.empty()) {
            params.content = kBuiltInMsiContent;
        }
        params.actionText = texts.getString("OpenControlPanelButtonText");
        if (params.actionText.empty()) {
            params.actionText = kBuiltInMsiButton;
        }
    }
    return params;
}

void runExeUninstall(const std::shared_ptr<uninstaller::UninstallController>& controller,
                     const CommandLine& commandLine, const profiles::UserProfile& profile) {
    auto dialog = std::make_shared<UninstallDialog>();
    controller->dialog = dialog;
    // Try again runs the steps once more behind the same dialog; the mutex is still held.
    dialog->setTryAgainAction([&controller, &commandLine, &profile] { controller->startRun(commandLine, profile); });
    controller->startRun(commandLine, profile);
    dialog->DoModal(GetActiveWindow(), 0);
    // Done shows only after the worker's last report, but the worker may still hold the dialog
    // for a moment; joining here keeps the dialog's last release on this thread, before GDI+
    // shuts down.
    controller->joinWorker();
    if (controller->itemsLeftBehind) {
        // Closed while items stay: the program and its folder stay with the uninstall entry,
        // so that the same uninstall run again can finish.
        LOG_INFO("Closed with items left behind");
        controller->selfRemovalRequested = false;
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED | SHCNE_UPDATEITEM | SHCNE_CREATE, SHCNF_IDLIST, nullptr, nullptr);
}

void openControlPanelPrograms() {
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    if (systemFolder.empty()) {
        // "\control" would name a program at the root of the current drive.
        LOG_DEBUG("No system folder");
        return;
    }
    const std::wstring control = joinStrings({systemFolder, L"control"}, L"\\");
    // The shell's execution may hand the start to COM objects; COM is otherwise started only by
    // the dialogs' screen-reader annotations.
    ComApartment::ensureStarted();
    ShellExecuteW(nullptr, L"open", control.c_str(), L"appwiz.cpl", nullptr, SW_SHOW);
}

}  // namespace

void runUninstallFlow(const std::shared_ptr<uninstaller::UninstallController>& controller,
                      const CommandLine& commandLine, const profiles::UserProfile& profile) {
    LOG_DEBUG("");
    // Two quick starts both pass the test at the start of the run; only one may go on.
    const FlowMutexClaim mutex = claimFlowMutex();
    if (mutex.heldElsewhere) {
        LOG_INFO("Uninstall already running");
        return;
    }
    // Decided again under the mutex: another instance may have removed the product since the
    // check at the start of the run, and then there is nothing to confirm.
    const bool isMsi = isUserMsiInstalled(profile) || isMachineMsiInstalled();
    // Items of the exe installation without its entry are removed like an installation.
    const bool isExe = isExeInstalled(profile) || (!isMsi && uninstaller::isExePresent(profile));
    if (!isExe && !isMsi) {
        LOG_ERROR("Not installed");
        return;
    }
    UiEnvironment uiEnvironment;

    // Declared in this order so that the end of the scope tears down the dialog first, then
    // the UI environment (GDI+), then releases the mutex.
    ConfirmDialog confirm(makeConfirmParams(isExe));
    if (confirm.DoModal(GetActiveWindow(), 0) != IDOK) {
        return;
    }
    LOG_DEBUG("isExeInstalled:" << isExe);
    if (isExe) {
        runExeUninstall(controller, commandLine, profile);
    } else {
        openControlPanelPrograms();
    }
}
