/*
 * Settles what number the process ends with and how that outcome reads in the log. endRun takes
 * its wording from describeExitCode, so a code added to exit_code without a case there is logged
 * as "unknown exit code".
 */
#include "uninstaller/run/ExitCodes.h"

#include "logging/Log.h"

namespace uninstaller {

const char* describeExitCode(int exitCode) {
    switch (exitCode) {
        case exit_code::kRemoved:
            return "removed";
        case exit_code::kItemsLeftBehind:
            return "the uninstall ran but left product items behind";
        case exit_code::kNotAllowed:
            return "/allusers needs an elevated administrator or SYSTEM, nothing was changed";
        case exit_code::kInstalledForOtherProfiles:
            return "not installed for this user but for other profiles, remove it with /allusers";
        case exit_code::kNotInstalled:
            return "nothing installed";
        case exit_code::kNotInstalledCopy:
            return "installed, but this copy is not run from an install or update folder";
        case exit_code::kAlreadyRunning:
            return "another uninstall is running";
        case exit_code::kMsiInstallation:
            return "an MSI installation is present, remove it with msiexec";
        case exit_code::kHelpRequested:
            return "the options were listed, nothing was changed";
        // A number without a case still gets a text, never null, so endRun can stream the result
        // unchecked.
        default:
            return "unknown exit code";
    }
}

int endRun(const ProgramOptions& options, int exitCode) {
    if (!options.quiet) {
        return exit_code::kRemoved;
    }
    // These four go out as Info, every other code as Error: 1618 gives an Info line, 1605 an Error
    // line. The choice sets only the log level; the code is returned unchanged either way.
    if (exitCode == exit_code::kRemoved || exitCode == exit_code::kAlreadyRunning ||
        exitCode == exit_code::kMsiInstallation || exitCode == exit_code::kHelpRequested) {
        LOG_INFO("Exit code " << exitCode << ": " << describeExitCode(exitCode));
    } else {
        LOG_ERROR("Exit code " << exitCode << ": " << describeExitCode(exitCode));
    }
    return exitCode;
}

}  // namespace uninstaller
