#pragma once

#include "uninstaller/removal/UninstallThreadParams.h"

namespace uninstaller {

// The worker thread's body: runs one uninstall and tells the controller how it has ended.
void uninstallThreadMain(UninstallThreadParams params);

}  // namespace uninstaller
