#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

namespace uninstaller {

// The program that handed the run over to this one: the process that started it, when that
// runs a file of the same name (another copy of this program) and began before it. It waits
// for this run and removes its own file afterwards, so this run never ends it, and leaves its
// file in place while it runs.
struct HandingOverProgram {
    DWORD processId = 0;
    common::UniqueHandle process;  // held, so that the id cannot pass to another process
    std::wstring imagePath;
};

// Looked up once, at the first call; processId 0 when this run was not handed over.
const HandingOverProgram& handingOverProgram();

bool isHandingOverProgramRunning();

}  // namespace uninstaller
