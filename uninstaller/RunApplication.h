#pragma once

#include "uninstaller/CommandLine.h"

#include <memory>
#include <string>

namespace uninstaller {
class UninstallController;
}

inline const wchar_t* const kSingleInstanceMutexName = L"TalvoUninstallerMutex";

// Takes the current folder out of the DLL search path and restricts the delay-loaded system
// DLLs to System32.
void prepareSafeDllSearch();

// Everything after the DLL set-up: COM, the command line, the controller and the run.
// Returns the process's exit code.
int runProgram(const std::wstring& rawCommandLine);

CommandLine buildCommandLine(const std::wstring& rawCommandLine);

// Returns the exit code: a quiet run's result, or 0 for an interactive run.
int runApplication(const std::shared_ptr<uninstaller::UninstallController>& controller, const CommandLine& commandLine);

bool canUninstall();
bool isRunFromInstallOrUpdateFolder();
