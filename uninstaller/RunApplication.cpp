#include "uninstaller/RunApplication.h"

#include "common/ScopedHandles.h"
#include "uninstaller/ExitCodes.h"
#include "uninstaller/InitLogging.h"
#include "uninstaller/NewerCopyHandOver.h"
#include "uninstaller/OptionsHelp.h"
#include "uninstaller/ProgramOptions.h"
#include "uninstaller/QuietUninstallFlow.h"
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

int runApplication(const std::shared_ptr<uninstaller::UninstallController>& controller, const CommandLine& commandLine) {
    using namespace uninstaller;
    const ProgramOptions options = parseProgramOptions(commandLine.arguments);
    if (options.showHelp) {
        showOptionsHelp();
        return exit_code::kRemoved;
    }
    {
        // Only a test: the mutex is held again for the whole run flow. A start while another
        // instance is inside its flow ends here, silently: setting up the log would take the
        // log file from the running instance.
        common::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            return endRun(options, exit_code::kAlreadyRunning);
        }
    }
    initLogging();
    logIgnoredArguments(options);
    if (!canUninstall()) {
        return endRun(options, exit_code::kNotInstalled);
    }
    // A trusted newer copy in the update folder runs the uninstall instead; an untrusted one
    // is left alone (and logged), and this program goes on as if there were none. A quiet run
    // waits for the copy and ends with its exit code.
    int copyExitCode = exit_code::kRemoved;
    if (handOverToNewerCopy(commandLine, options.quiet ? &copyExitCode : nullptr) == HandOverResult::Started) {
        return options.quiet ? copyExitCode : exit_code::kRemoved;
    }
    int exitCode = exit_code::kRemoved;
    if (options.quiet) {
        exitCode = runQuietUninstallFlow(controller, commandLine);
    } else {
        runUninstallFlow(controller, commandLine);
    }
    // A program folder that stays is an item left behind like any other.
    if (controller->selfRemovalRequested && !removeOwnFolder(commandLine)) {
        exitCode = exit_code::kItemsLeftBehind;
    }
    return endRun(options, exitCode);
}

int runProgram(const std::wstring& rawCommandLine) {
    CoInitialize(nullptr);
    const CommandLine commandLine = buildCommandLine(rawCommandLine);
    auto controller = std::make_shared<uninstaller::UninstallController>();
    const int exitCode = runApplication(controller, commandLine);
    CoUninitialize();
    // The worker is joined here, on the UI thread, so the last release never waits on itself.
    controller->joinWorker();
    controller.reset();
    flushLogsAtExit();
    return exitCode;
}
