#include "uninstaller/flows/UninstallThread.h"

#include "common/PathUtils.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/flows/UninstallHandler.h"
#include "uninstaller/removal/ProductRemnants.h"

#include <memory>

namespace uninstaller {

void uninstallThreadMain(UninstallThreadParams params) {
    std::shared_ptr<UninstallController> controller = params.controllerRef.lock();
    if (!controller) {
        return;
    }
    {
        UninstallHandler handler;
        handler.addObserver(std::shared_ptr<IUninstallCallback>(controller->shared_from_this()));
        handler.run(params);
        // The same test as a quiet run's exit code, with the same kept files (the program that handed
        // over waits with its file in place): finished only when nothing of the product is
        // left, a client restarted after the steps included.
        if (findRemainingProductItems(*params.profile, keptFilesOfThisRun()).empty()) {
            params.controller->onUninstallFinished();
        } else {
            params.controller->onUninstallIncomplete();
        }
    }
    controller.reset();
}

}  // namespace uninstaller
