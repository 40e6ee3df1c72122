#pragma once

#include "uninstaller/run/CommandLine.h"

#include <memory>

namespace uninstaller {

class UninstallController;

// What the worker thread is started with; the thread object owns its copy.
struct UninstallThreadParams {
    CommandLine commandLine;
    UninstallController* controller = nullptr;
    std::weak_ptr<UninstallController> controllerRef;
};

}  // namespace uninstaller
