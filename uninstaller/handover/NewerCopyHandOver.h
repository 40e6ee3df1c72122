#pragma once

#include "uninstaller/handover/QuietHandOver.h"
#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/run/CommandLine.h"

#include <chrono>
#include <functional>

enum class HandOverResult {
    NoNewerCopy,  // the run goes on here
    Started,      // the newer copy was started with our command-line text; the run ends
    Refused,      // a newer copy exists but is not trusted as ours; nothing started, the run goes on here
    NotStarted,   // a trusted newer copy could not be started; the run goes on here
};

struct HandOverOptions {
    std::chrono::milliseconds waitLimit = uninstaller::kCopyWaitLimit;
    // Runs after every check has passed, just before the start: tests try to change the file here.
    std::function<void()> beforeStart;
};

// Starts the newer copy in the caller's update folder when it carries a trusted signature of the same
// publisher as the running program's own trusted signature. The copy is opened once, checked
// through that handle and started while the handle is held, so the file started is the file
// checked. A refused copy or a failed start is logged at Warn with the path and the reason.
// This program's log is closed before the copy runs, for the copy to take it over. With
// `copyExitCode`, waits for the copy (at most `waitLimit`) and stores its exit code there; the
// copy leaves the waiting program's file in place.
HandOverResult handOverToNewerCopy(const CommandLine& commandLine, const profiles::UserProfile& caller,
                                   int* copyExitCode = nullptr, const HandOverOptions& options = {});
