#include "uninstaller/flows/UninstallHandler.h"

#include "logging/Log.h"
#include "uninstaller/removal/ExeUninstall.h"

#include <memory>

namespace uninstaller {

void UninstallHandler::run(const UninstallThreadParams& params) {
    LOG_DEBUG("");
    std::shared_ptr<IUninstall> procedure = std::make_shared<ExeUninstall>(*params.profile);
    // Only the worker thread touches the handler, so its list needs no lock here.
    for (const auto& entry : observers) {
        if (std::shared_ptr<IUninstallCallback> observer = entry.lock()) {
            procedure->addObserver(observer);
        }
    }
    procedure->uninstall(params);
}

}  // namespace uninstaller
