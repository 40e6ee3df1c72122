#pragma once

#include <string>

namespace uninstaller {

// The hand-over of a quiet run: starts the trusted newer copy through the shell with this
// program's command-line text, waits until it has ended and gives its exit code, so that a
// script sees the real result. Before the start, this program's log file is closed for the
// copy to take over. 1603 when the copy could not be started or its exit code not read.
int handOverAndWaitForExitCode(const std::wstring& copyPath, const std::wstring& rawCommandLine);

}  // namespace uninstaller
