#include "uninstaller/ShellOpen.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"

#include <windows.h>
#include <shellapi.h>

void shellExecuteOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& verb) {
    const std::wstring folder = getParentPath(file);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = GetForegroundWindow();
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteExW(&info);
    common::UniqueHandle process(info.hProcess);
}
