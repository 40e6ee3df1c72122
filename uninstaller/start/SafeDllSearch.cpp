#include "uninstaller/start/RunApplication.h"

#include <windows.h>

void prepareSafeDllSearch() {
    SetDllDirectoryW(L"");

    // Looked up at run time: older systems lack it. With it, the delay-load helper's plain
    // LoadLibrary calls resolve from System32 only, so a DLL planted beside the program is
    // never picked up.
    // Wine only: with native DLLs preferred (WINEDLLOVERRIDES=propsys=n,b) a propsys.dll beside
    // the program is still loaded, as an import of Wine's windowscodecs, which its GDI+ loads
    // to decode our PNGs. Wine's System32 holds only placeholders of its built-in DLLs; a
    // native-first search passes over the placeholder and goes on into the application folder.
    // On Windows the search that this call sets (and the altered search of COM, which starts
    // in windowscodecs' own folder) finds the real System32\propsys.dll first, so the folder
    // is never reached.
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
