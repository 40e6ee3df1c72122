#include "uninstaller/flows/QuietUninstallFlow.h"

#include "common/PathUtils.h"
#include "logging/Log.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/FlowMutex.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/product/MsiProductCode.h"
#include "uninstaller/removal/ProductRemnants.h"
#include "uninstaller/flows/UninstallController.h"
#include "dialogs/UninstallProgressView.h"
#include "uninstaller/flows/UninstallThread.h"
#include "uninstaller/removal/UninstallThreadParams.h"

#include <windows.h>
#include <shlobj.h>

#include <thread>

namespace uninstaller {

namespace {

// Stands in for the progress dialog: the reports go to the log.
class LoggedProgress : public UninstallProgressView {
public:
    void postProgress(int percent) override { LOG_INFO("Progress " << percent << "%"); }
    void postFinished() override { LOG_INFO("Uninstall steps finished"); }
    void postIncomplete() override { LOG_INFO("Uninstall steps finished with items left behind"); }
};

int removeExeInstallation(const std::shared_ptr<UninstallController>& controller, const CommandLine& commandLine,
                          const profiles::UserProfile& profile) {
    auto progress = std::make_shared<LoggedProgress>();
    controller->dialog = progress;
    UninstallThreadParams params{commandLine, controller.get(), controller->weak_from_this(), &profile};
    controller->workerThread = std::thread(uninstallThreadMain, std::move(params));
    controller->joinWorker();
    SHChangeNotify(SHCNE_ASSOCCHANGED | SHCNE_UPDATEITEM | SHCNE_CREATE, SHCNF_IDLIST, nullptr, nullptr);

    const std::vector<std::wstring> remaining = findRemainingProductItems(profile, keptFilesOfThisRun());
    if (remaining.empty()) {
        return exit_code::kRemoved;
    }
    // Steps that left items named them and kept the uninstall entry; what came back after
    // them (a restarted client) is named here.
    if (!isExeInstalled(profile)) {
        logRemainingProductItems(remaining);
    }
    return exit_code::kItemsLeftBehind;
}

}  // namespace

int runQuietUninstallFlow(const std::shared_ptr<UninstallController>& controller, const CommandLine& commandLine,
                          const profiles::UserProfile& profile) {
    LOG_DEBUG("");
    const FlowMutexClaim mutex = claimFlowMutex();
    if (mutex.heldElsewhere) {
        LOG_INFO("Uninstall already running");
        return exit_code::kAlreadyRunning;
    }
    // Decided again under the mutex: another instance may have removed the product since the
    // check at the start of the run.
    const bool isExe = isExeInstalled(profile);
    const bool isMsi = isUserMsiInstalled(profile) || isMachineMsiInstalled();
    LOG_DEBUG("isExeInstalled:" << isExe);
    // Items of the exe installation without its entry (a run cut off before self-removal) are
    // removed like an installation: "nothing installed" only when nothing is left.
    if (isExe || (!isMsi && isExePresent(profile))) {
        return removeExeInstallation(controller, commandLine, profile);
    }
    if (isMsi) {
        // Windows Installer owns this installation; the Control Panel is not opened without a user.
        logMsiRemovalHints(findMsiInstallations(profile));
        return exit_code::kMsiInstallation;
    }
    LOG_ERROR("Not installed");
    return exit_code::kNotInstalled;
}

}  // namespace uninstaller
