#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace uninstaller {

// How long a quiet run waits for the newer copy it started: a deployment tool must not wait
// for ever on a copy that hangs.
constexpr std::chrono::milliseconds kCopyWaitLimit = std::chrono::minutes(30);

// Waits for the started copy and gives its exit code, so that a script sees the real result.
// When the copy is still running after `limit`, it is ended, logging is started again, and the
// run ends with one Warn line and 1603; 1603 as well when the exit code cannot be read.
int waitForCopyExitCode(HANDLE process, const std::wstring& copyPath, std::chrono::milliseconds limit);

// The running program's own file while a quiet run waits for the newer copy. The copy removes
// the program's folder, which it cannot while the running file is in it: the file is moved out
// of the way before the copy starts. Once the copy has ended, the file goes back where the copy
// kept the folder (it left things for a later run, or failed), so that the tool that can finish
// the uninstall stays; otherwise it is deleted once the program has ended.
class OwnFileAfterHandOver {
public:
    // Call before the copy starts. When the file cannot be moved, it stays in place, and the
    // copy names it as left behind.
    static OwnFileAfterHandOver moveAside();
    bool isMovedAside() const { return !moved_.empty(); }
    // Call once the copy has ended, however it ended.
    void putBackOrRemove() const;

private:
    std::wstring path_;
    std::wstring moved_;
};

}  // namespace uninstaller
