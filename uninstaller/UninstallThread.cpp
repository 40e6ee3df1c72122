#include "uninstaller/UninstallThread.h"

#include "uninstaller/UninstallController.h"
#include "uninstaller/UninstallHandler.h"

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
        params.controller->onUninstallFinished();
    }
    controller.reset();
}

}  // namespace uninstaller
