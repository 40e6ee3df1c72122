#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace uninstaller {

// How long a quiet run waits for the newer copy it started: a deployment tool must not wait
// for ever on a copy that hangs.
constexpr std::chrono::milliseconds kCopyWaitLimit = std::chrono::minutes(30);
// An interactive copy waits for the person at the desk, for as long as they take.
constexpr std::chrono::milliseconds kNoCopyWaitLimit = std::chrono::milliseconds(INFINITE);

// Waits for the started copy and gives its exit code, so that a script sees the real result.
// When the copy is still running after `limit`, it is ended, logging is started again, and the
// run ends with one Warn line and 1603; 1603 as well when the exit code cannot be read.
int waitForCopyExitCode(HANDLE process, const std::wstring& copyPath, std::chrono::milliseconds limit);

}  // namespace uninstaller
