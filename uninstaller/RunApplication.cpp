#include "uninstaller/RunApplication.h"

#include "common/ScopedHandles.h"
#include "uninstaller/InitLogging.h"
#include "uninstaller/NewerCopyHandOver.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/UninstallController.h"
#include "uninstaller/UninstallFlow.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

CommandLine buildCommandLine(const std::wstring& rawCommandLine) {
    CommandLine commandLine;
    commandLine.rawCommandLine = rawCommandLine;
    int count = 0;
    common::UniqueLocal arguments(reinterpret_cast<HLOCAL>(CommandLineToArgvW(GetCommandLineW(), &count)));
    if (arguments) {
        auto* argumentArray = static_cast<LPWSTR*>(arguments.get());
        for (int i = 1; i < count; ++i) {
            commandLine.arguments.emplace_back(argumentArray[i]);
        }
    }
    return commandLine;
}

void runApplication(const std::shared_ptr<uninstaller::UninstallController>& controller, const CommandLine& commandLine) {
    {
        // Only a test: the mutex is held again for the whole run flow. A start while another
        // instance is inside its flow ends here, silently.
        common::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            return;
        }
    }
    initLogging();
    if (!canUninstall()) {
        return;
    }
    // A trusted newer copy in the update folder runs the uninstall instead; an untrusted one
    // is left alone (and logged), and this program goes on as if there were none.
    if (handOverToNewerCopy(commandLine) == HandOverResult::Started) {
        return;
    }
    runUninstallFlow(controller, commandLine);
    if (controller->selfRemovalRequested) {
        removeOwnFolder(commandLine);
    }
}

void runProgram(const std::wstring& rawCommandLine) {
    CoInitialize(nullptr);
    const CommandLine commandLine = buildCommandLine(rawCommandLine);
    auto controller = std::make_shared<uninstaller::UninstallController>();
    runApplication(controller, commandLine);
    CoUninitialize();
    // The worker is joined here, on the UI thread, so the last release never waits on itself.
    controller->joinWorker();
    controller.reset();
    flushLogsAtExit();
}
