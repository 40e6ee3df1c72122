#pragma once

#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <windows.h>

#include <string>
#include <vector>

namespace uninstaller {

// Ends every process of the caller's user and session (of any user and session with
// ProcessScope::AnySession) whose image lies in one of `folders`
// (told by identity), whatever its name: all of them are the product's. Never this program, nor
// one whose image is a kept file (the program that handed over to this one). Each image is
// first moved to a TVO name in %TEMP% (unless that lies in one of `productFolders`, which go),
// so that a watchdog that starts it again the moment it ends finds nothing; the moved file is
// deleted as soon as its process is gone, and put back when the process outlives its
// termination. Passes follow as in terminateProcessesByName: after a pass that ended one,
// another `delayMs` later, at most `passes` in all.
void endProductProcesses(const std::vector<std::wstring>& folders, const std::vector<std::wstring>& productFolders,
                         const KeptFiles& kept, int passes, DWORD delayMs,
                         ProcessScope scope = ProcessScope::CallersSession);

// The processes endProductProcesses would end that still run, each as "process <id>: <image>".
std::vector<std::wstring> describeRunningProductProcesses(const std::vector<std::wstring>& folders,
                                                          const KeptFiles& kept,
                                                          ProcessScope scope = ProcessScope::CallersSession);

}  // namespace uninstaller
