#pragma once

#include "uninstaller/run/ProgramOptions.h"

namespace uninstaller {

// Exit codes of a quiet run, after Windows Installer's conventions, so that deployment tools
// read them as they read msiexec's. An interactive run always ends with 0.
namespace exit_code {
constexpr int kRemoved = 0;
// /allusers without an elevated token or SYSTEM: nothing was touched.
constexpr int kNotAllowed = 5;            // ERROR_ACCESS_DENIED
constexpr int kItemsLeftBehind = 1603;    // ERROR_INSTALL_FAILURE
// An administrator's or SYSTEM's quiet run without /allusers that has no installation of its
// own while other profiles have one: not "already gone".
constexpr int kInstalledForOtherProfiles = 1604;  // ERROR_INSTALL_SUSPEND
// The product is installed, but this copy is not the installed uninstaller: it runs from
// neither an install folder nor the update folder (a copied file, another user's folder).
constexpr int kNotInstalledCopy = 1612;   // ERROR_INSTALL_SOURCE_ABSENT
constexpr int kNotInstalled = 1605;       // ERROR_UNKNOWN_PRODUCT
constexpr int kAlreadyRunning = 1618;     // ERROR_INSTALL_ALREADY_RUNNING
constexpr int kMsiInstallation = 1638;    // ERROR_PRODUCT_VERSION
constexpr int kHelpRequested = 1639;      // ERROR_INVALID_COMMAND_LINE, as msiexec /? ends
}  // namespace exit_code

// What this exit code means, in one line for the log and the help text.
const char* describeExitCode(int exitCode);

// The code the process ends with: in a quiet run `exitCode`, after one Info or Error line
// that says it; in an interactive run 0, with nothing logged.
int endRun(const ProgramOptions& options, int exitCode);

}  // namespace uninstaller
