#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"

#include <functional>
#include <memory>
#include <string>

namespace uninstaller {
class UninstallController;
}

// Takes the current folder out of the DLL search path and restricts the delay-loaded system
// DLLs to System32.
void prepareSafeDllSearch();

// Everything after the DLL set-up: the UI thread's COM (started when first needed), the command
// line, the controller and the run.
// Returns the process's exit code.
int runProgram(const std::wstring& rawCommandLine);

// The same with a given controller: a test build passes one of its own.
int runProgramWith(const std::shared_ptr<uninstaller::UninstallController>& controller,
                   const std::wstring& rawCommandLine);

CommandLine buildCommandLine(const std::wstring& rawCommandLine);

// Returns the exit code: a quiet run's result, or 0 for an interactive run.
int runApplication(const std::shared_ptr<uninstaller::UninstallController>& controller, const CommandLine& commandLine);

// 0 when this copy may run the uninstall of the caller's installation; otherwise the exit code
// that says why not, after an Error line: 1605 when no form of the product is installed, 1612
// when one is but this copy runs from none of its install folders nor the update folder.
// With `countOtherProfiles` (a quiet run by an administrator or SYSTEM), nothing installed for
// the caller while other profiles have the product gives a Warn line and 1604 instead of 1605.
int checkEligibility(const profiles::UserProfile& caller, const std::function<int()>& countOtherProfiles = {});
bool isRunFromInstallOrUpdateFolder(const profiles::UserProfile& caller);
