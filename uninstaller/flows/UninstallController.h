#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"
#include "uninstaller/removal/IUninstallCallback.h"
#include "dialogs/UninstallProgressView.h"

#include <atomic>
#include <memory>
#include <thread>

namespace uninstaller {

// Owns the worker thread and turns the uninstall's reports into messages posted to the
// progress dialog. Always created with std::make_shared.
class UninstallController : public IUninstallCallback, public std::enable_shared_from_this<UninstallController> {
public:
    UninstallController() = default;
    UninstallController(const UninstallController&) = delete;
    UninstallController& operator=(const UninstallController&) = delete;
    ~UninstallController();

    void onProgress(int percent) override;
    void onSelfRemovalRequired() override;
    void onUninstallFinished();
    // The run left items of the product behind.
    void onUninstallIncomplete();

    // UI thread: runs the steps on a new worker, once the previous run's worker has ended.
    // Each run decides afresh whether self-removal follows and whether anything was left.
    // The profile must outlive the worker.
    void startRun(const CommandLine& commandLine, const profiles::UserProfile& profile);

    // Called on the UI thread before it drops its reference, so that the last release, and
    // with it the destructor, never has to wait for the worker on the worker itself.
    void joinWorker();

    std::thread workerThread;
    std::weak_ptr<UninstallProgressView> dialog;
    std::atomic<bool> selfRemovalRequested{false};
    // How the last run ended: true when it left items behind.
    std::atomic<bool> itemsLeftBehind{false};
};

}  // namespace uninstaller
