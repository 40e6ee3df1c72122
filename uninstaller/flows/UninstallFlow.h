#pragma once

#include "uninstaller/run/CommandLine.h"

#include <memory>

namespace uninstaller {
class UninstallController;
}

// Confirm, then either remove the exe installation behind the progress dialog or open the
// Control Panel's program list for an MSI installation. Holds the single-instance mutex
// throughout.
void runUninstallFlow(const std::shared_ptr<uninstaller::UninstallController>& controller,
                      const CommandLine& commandLine);
