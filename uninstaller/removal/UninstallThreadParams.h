#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"

#include <memory>

namespace uninstaller {

class UninstallController;

// What the worker thread is started with; the thread object owns its copy.
struct UninstallThreadParams {
    CommandLine commandLine;
    UninstallController* controller = nullptr;
    std::weak_ptr<UninstallController> controllerRef;
    // Whose installation the run removes; made at the start of the run, which outlives the worker.
    const profiles::UserProfile* profile = nullptr;
};

}  // namespace uninstaller
