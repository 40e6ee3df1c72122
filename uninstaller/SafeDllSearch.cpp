#include "uninstaller/RunApplication.h"

#include <windows.h>

void prepareSafeDllSearch() {
    SetDllDirectoryW(L"");

    // Looked up at run time: older systems lack it. With it, the delay-load helper's plain
    // LoadLibrary calls resolve from System32 only, so a DLL planted beside the program is
    // never picked up.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return;
    }
    auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr) {
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}
