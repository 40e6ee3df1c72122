#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"

#include <memory>

namespace uninstaller {

class UninstallController;

// The run flow without any window: the profile's exe installation is removed on the worker
// thread while its progress goes to the log, and what it left behind is named; an MSI
// installation is only described. Holds the single-instance mutex throughout. Returns the
// run's exit code.
int runQuietUninstallFlow(const std::shared_ptr<UninstallController>& controller, const CommandLine& commandLine,
                          const profiles::UserProfile& profile);

}  // namespace uninstaller
