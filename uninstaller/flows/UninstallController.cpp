#include "uninstaller/flows/UninstallController.h"

#include "logging/Log.h"
#include "uninstaller/flows/UninstallThread.h"
#include "uninstaller/removal/UninstallThreadParams.h"

namespace uninstaller {

UninstallController::~UninstallController() {
    if (!workerThread.joinable()) {
        return;
    }
    if (workerThread.get_id() == std::this_thread::get_id()) {
        // The worker dropped the last reference; it is ending anyway and cannot join itself.
        workerThread.detach();
    } else {
        workerThread.join();
    }
}

void UninstallController::joinWorker() {
    if (workerThread.joinable() && workerThread.get_id() != std::this_thread::get_id()) {
        workerThread.join();
    }
}

void UninstallController::startRun(const CommandLine& commandLine, const profiles::UserProfile& profile) {
    joinWorker();
    selfRemovalRequested = false;
    itemsLeftBehind = false;
    workerThread =
        std::thread(uninstallThreadMain, UninstallThreadParams{commandLine, this, weak_from_this(), &profile});
}

void UninstallController::onProgress(int percent) {
    if (std::shared_ptr<UninstallProgressView> view = dialog.lock()) {
        view->postProgress(percent);
    }
}

void UninstallController::onSelfRemovalRequired() {
    LOG_DEBUG("");
    selfRemovalRequested.exchange(true);
}

void UninstallController::onUninstallFinished() {
    LOG_DEBUG("");
    itemsLeftBehind = false;
    if (std::shared_ptr<UninstallProgressView> view = dialog.lock()) {
        view->postFinished();
    }
}

void UninstallController::onUninstallIncomplete() {
    LOG_DEBUG("");
    itemsLeftBehind = true;
    if (std::shared_ptr<UninstallProgressView> view = dialog.lock()) {
        view->postIncomplete();
    }
}

}  // namespace uninstaller
