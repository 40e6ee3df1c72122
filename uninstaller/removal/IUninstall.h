#pragma once

#include "uninstaller/removal/IUninstallCallback.h"
#include "uninstaller/removal/NotificationHelper.h"
#include "uninstaller/removal/UninstallThreadParams.h"

namespace uninstaller {

// An uninstall procedure: runs synchronously on the calling thread and reports to its observers.
class IUninstall : public NotificationHelper<IUninstallCallback> {
public:
    virtual void uninstall(const UninstallThreadParams& params) = 0;
};

}  // namespace uninstaller
