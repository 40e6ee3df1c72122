#include "uninstaller/run/CommandLine.h"
#include "uninstaller/start/RunApplication.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR rawCommandLine, int) {
    // First act: no DLL may come from the current folder or the folder of the program,
    // which may be writable by the user. kernel32 is the only DLL linked at start.
    prepareSafeDllSearch();

    // A deployment script reads a quiet run's result from the exit code; an interactive run
    // always ends with 0.
    return runProgram(rawCommandLine != nullptr ? rawCommandLine : L"");
}
