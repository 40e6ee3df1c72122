#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace uninstaller {

// How long a quiet run waits for the newer copy it started: a deployment tool must not wait
// for ever on a copy that hangs.
constexpr std::chrono::milliseconds kCopyWaitLimit = std::chrono::minutes(30);

// Waits for the started copy and gives its exit code, so that a script sees the real result.
// When the copy is still running after `limit`, it is ended, logging is started again, and the
// run ends with one Warn line and 1603; 1603 as well when the exit code cannot be read.
int waitForCopyExitCode(HANDLE process, const std::wstring& copyPath, std::chrono::milliseconds limit);

// The running program's own file. While a quiet run waits, the newer copy removes the
// program's folder and, since a running program cannot be deleted, moves this file aside into
// %TEMP%; afterwards the file is found there by its identity and deleted once the program has
// ended. A file that the copy left in its place (it kept the folder) stays.
class OwnFileAfterHandOver {
public:
    // Call before the copy starts.
    static OwnFileAfterHandOver record();
    void removeIfMovedAside() const;

private:
    std::wstring path_;
    std::optional<BY_HANDLE_FILE_INFORMATION> identity_;
};

}  // namespace uninstaller
