#include "uninstaller/QuietHandOver.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/ExitCodes.h"
#include "uninstaller/InitLogging.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>

namespace uninstaller {

namespace {

std::optional<DWORD> runAndWaitForExitCode(const std::wstring& file, const std::wstring& parameters) {
    const std::wstring folder = getParentPath(file);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info)) {
        return std::nullopt;
    }
    common::UniqueHandle process(info.hProcess);
    if (!process) {
        return std::nullopt;
    }
    // The copy removes the product's folders; this program must not pin one of them as its
    // current folder while it waits.
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    if (!systemFolder.empty()) {
        SetCurrentDirectoryW(systemFolder.c_str());
    }
    // No time limit, as with start /wait: the copy is this program's own newer version, and
    // its run ends.
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.get(), &exitCode)) {
        return std::nullopt;
    }
    return exitCode;
}

}  // namespace

int handOverAndWaitForExitCode(const std::wstring& copyPath, const std::wstring& rawCommandLine) {
    LOG_INFO("Handing over to the newer copy and waiting for its exit code: " << toNarrow(copyPath));
    // Both programs log into the same file; the copy keeps this run's lines as the previous
    // run's log only when this program no longer holds the file open.
    closeLogFile();
    const std::optional<DWORD> exitCode = runAndWaitForExitCode(copyPath, rawCommandLine);
    return exitCode ? static_cast<int>(*exitCode) : exit_code::kItemsLeftBehind;
}

}  // namespace uninstaller
