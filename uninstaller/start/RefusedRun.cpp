/*
 * Picks the log lines and the exit code for a start that gives way to a running instance, testing
 * for help first so that a help request gets the option list and not the refusal.
 */
#include "uninstaller/start/RefusedRun.h"

#include "uninstaller/run/SharedLogAppend.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/start/OptionsHelp.h"

#include <string>
#include <vector>

namespace uninstaller {

namespace {

std::string exitCodeLine(int exitCode) {
    return "Exit code " + std::to_string(exitCode) + ": " + describeExitCode(exitCode);
}

}  // namespace

int endRefusedRun(const ProgramOptions& options) {
    if (options.showHelp) {
        std::vector<std::string> lines = optionsHelpLines();
        lines.push_back(exitCodeLine(exit_code::kHelpRequested));
        APPEND_TO_SHARED_LOG(ember::RootLoggerLevel::Info, lines);
        return exit_code::kHelpRequested;
    }
    std::vector<std::string> lines{"Uninstall already running: this start ends"};
    if (options.quiet) {
        lines.push_back(exitCodeLine(exit_code::kAlreadyRunning));
    }
    APPEND_TO_SHARED_LOG(ember::RootLoggerLevel::Info, lines);
    // Interactively the code is 0, the same value as a completed removal, so only a quiet run gets
    // an exit code line above.
    return options.quiet ? exit_code::kAlreadyRunning : exit_code::kRemoved;
}

}  // namespace uninstaller
