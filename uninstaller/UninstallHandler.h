#pragma once

#include "uninstaller/IUninstallCallback.h"
#include "uninstaller/NotificationHelper.h"
#include "uninstaller/UninstallThreadParams.h"

namespace uninstaller {

// Lives on the worker thread for one run: creates the procedure, hands it the handler's own
// observers and runs it.
class UninstallHandler : public NotificationHelper<IUninstallCallback> {
public:
    void run(const UninstallThreadParams& params);
};

}  // namespace uninstaller
