#include "uninstaller/removal/HiddenCommand.h"

#include "common/ScopedHandles.h"

#include <windows.h>

#include <vector>

void runHiddenCommand(const std::wstring& commandLine, const std::wstring& workingFolder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> writableCommand(commandLine.begin(), commandLine.end());
    writableCommand.push_back(L'\0');
    // CREATE_NO_WINDOW is ignored alongside CREATE_NEW_CONSOLE; alone it makes no console window
    // at all, whichever terminal host the system uses. SW_HIDE covers a console program that
    // makes a window of its own.
    if (CreateProcessW(nullptr, writableCommand.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process)) {
        common::UniqueHandle processHandle(process.hProcess);
        common::UniqueHandle threadHandle(process.hThread);
    }
}
