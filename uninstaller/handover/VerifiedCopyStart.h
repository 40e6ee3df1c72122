#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

// A process made from a file that was verified through `verifiedFile`, still suspended: none
// of its code has run. `failure` names why there is none.
struct SuspendedCopy {
    common::UniqueHandle process;
    common::UniqueHandle thread;
    std::string failure;
};

// Creates the process suspended with the command line `"path" rawCommandLine`, so that the copy
// receives our command-line text unchanged, and makes sure that the image the system mapped
// is the very file `verifiedFile` holds; a process of any other file is ended before it runs.
SuspendedCopy createSuspendedCopy(HANDLE verifiedFile, const std::wstring& path, const std::wstring& rawCommandLine,
                                  const std::wstring& workingFolder);

// True when both handles name the same file: same volume, same file index.
bool isSameFile(HANDLE first, HANDLE second);
