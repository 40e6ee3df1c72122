#pragma once

#include "uninstaller/CommandLine.h"

#include <string>

// The newer copy of this program in the update folder, or the program's own path (exactly
// as getModulePath gives it) when there is none.
std::wstring getPreferredUninstallerPath();

enum class HandOverResult {
    NoNewerCopy,  // the run goes on here
    Started,      // the newer copy was started with our command-line text; the run ends
    Refused,      // a newer copy exists but is not trusted as ours; nothing started, the run goes on here
};

// Starts the newer copy when its signature is trusted and comes from the same publisher as
// the running program's own trusted signature. A refused copy is logged at Warn with its
// path and the reason. With `copyExitCode`, waits for a started copy to end and stores its
// exit code there.
HandOverResult handOverToNewerCopy(const CommandLine& commandLine, int* copyExitCode = nullptr);
