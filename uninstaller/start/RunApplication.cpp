#include "uninstaller/start/RunApplication.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/start/RefusedRun.h"
#include "uninstaller/flows/EveryProfileFlow.h"
#include "uninstaller/flows/QuietUninstallFlow.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/flows/UninstallFlow.h"
#include "uninstaller/handover/NewerCopyHandOver.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/profiles/CallerIdentity.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/removal/SelfRemoval.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/FlowMutex.h"
#include "uninstaller/run/InitLogging.h"
#include "uninstaller/run/ProgramOptions.h"
#include "uninstaller/start/LastChanceHandler.h"
#include "uninstaller/start/OptionsHelp.h"
#include "webinstaller/ComApartment.h"

#include <windows.h>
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

namespace {

bool isAnotherInstanceInItsFlow() {
    // Only a test: the mutex is held again for the whole run flow.
    return claimFlowMutex().heldElsewhere;
}

// The waiting program's file stayed in place while the copy ran; it goes, with its folder,
// only when the copy has finished the uninstall, so that a copy that kept the entry keeps the
// uninstaller the entry names.
int endHandOver(const uninstaller::ProgramOptions& options, const profiles::UserProfile& caller, int copyExitCode) {
    using namespace uninstaller;
    int exitCode = copyExitCode;
    if (copyExitCode == exit_code::kRemoved && !isExeInstalled(caller) &&
        isInsideProductFolder(caller, getModulePath()) && !removeOwnFolder(caller)) {
        exitCode = exit_code::kItemsLeftBehind;
    }
    return options.quiet ? exitCode : exit_code::kRemoved;
}

}  // namespace

int runApplication(const std::shared_ptr<uninstaller::UninstallController>& controller, const CommandLine& commandLine) {
    using namespace uninstaller;
    const ProgramOptions options = parseProgramOptions(commandLine.arguments);
    installLastChanceHandler(options.quiet);
    if (options.showHelp && !options.quiet) {
        showOptionsHelp();
        return exit_code::kRemoved;
    }
    // A start while another instance is inside its flow ends here: setting up the log would
    // take the log file from the running instance, so its lines are added to that file as it is.
    if (isAnotherInstanceInItsFlow()) {
        return endRefusedRun(options);
    }
    initLogging();
    logIgnoredArguments(options);
    if (options.showHelp) {
        // A quiet run never shows a window, not even this one.
        logOptionsHelp();
        return endRun(options, exit_code::kHelpRequested);
    }
    // Started on purpose by an administrator, from anywhere: never hands over to a copy that a
    // user can write.
    if (options.allUsers) {
        return endRun(options, runEveryProfileFlow(realEveryProfileSystem()));
    }
    const profiles::CallerIdentity identity = profiles::readCallerIdentity();
    // Whose installation this run removes, made once: every step below takes it.
    const profiles::UserProfile caller = profiles::makeCurrentUserProfile(identity.sid);
    std::function<int()> countOtherProfiles;
    if (options.quiet && profiles::mayRemoveForEveryProfile(identity)) {
        countOtherProfiles = [] { return countOtherProfilesWithInstallation(realEveryProfileSystem()); };
    }
    const int eligibility = checkEligibility(caller, countOtherProfiles);
    if (eligibility != exit_code::kRemoved) {
        return endRun(options, eligibility);
    }
    // A trusted newer copy in the update folder runs the uninstall instead; an untrusted one,
    // or one that cannot be started, is left alone (and logged), and this program goes on as
    // if there were none. The program waits for the copy; a quiet run ends with its exit code.
    int copyExitCode = exit_code::kRemoved;
    HandOverOptions handOver;
    handOver.waitLimit = options.quiet ? kCopyWaitLimit : kNoCopyWaitLimit;
    if (handOverToNewerCopy(commandLine, caller, &copyExitCode, handOver) == HandOverResult::Started) {
        return endHandOver(options, caller, copyExitCode);
    }
    int exitCode = exit_code::kRemoved;
    if (options.quiet) {
        exitCode = runQuietUninstallFlow(controller, commandLine, caller);
    } else {
        runUninstallFlow(controller, commandLine, caller);
    }
    // A program folder that stays is an item left behind like any other.
    if (controller->selfRemovalRequested && !removeOwnFolder(caller)) {
        exitCode = exit_code::kItemsLeftBehind;
    }
    return endRun(options, exitCode);
}

int runProgramWith(const std::shared_ptr<uninstaller::UninstallController>& controller,
                   const std::wstring& rawCommandLine) {
    // COM starts when the dialogs first need it, after their first paint.
    int exitCode = 0;
    {
        const ComApartment com;
        const CommandLine commandLine = buildCommandLine(rawCommandLine);
        exitCode = runApplication(controller, commandLine);
    }
    // The worker is joined here, on the UI thread, so the last release never waits on itself.
    controller->joinWorker();
    flushLogsAtExit();
    return exitCode;
}

int runProgram(const std::wstring& rawCommandLine) {
    return runProgramWith(std::make_shared<uninstaller::UninstallController>(), rawCommandLine);
}
