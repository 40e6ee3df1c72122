#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"

#include <memory>

namespace uninstaller {
class UninstallController;
}

// Confirm, then either remove the profile's exe installation behind the progress dialog or open
// the Control Panel's program list for an MSI installation. Holds the single-instance mutex
// throughout.
void runUninstallFlow(const std::shared_ptr<uninstaller::UninstallController>& controller,
                      const CommandLine& commandLine, const profiles::UserProfile& profile);
