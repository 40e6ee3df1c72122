#pragma once

#include "uninstaller/removal/IUninstallCallback.h"
#include "uninstaller/removal/NotificationHelper.h"
#include "uninstaller/removal/UninstallThreadParams.h"

namespace uninstaller {

// Lives on the worker thread for one run: creates the procedure, hands it the handler's own
// observers and runs it.
class UninstallHandler : public NotificationHelper<IUninstallCallback> {
public:
    void run(const UninstallThreadParams& params);
};

}  // namespace uninstaller
