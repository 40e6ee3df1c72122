#include "uninstaller/OptionsHelp.h"

#include "common/StringUtils.h"
#include "uninstaller/ExitCodes.h"

#include <windows.h>

namespace uninstaller {

namespace {

const wchar_t* const kHelpCaption = L"Talvo Uninstaller";

}  // namespace

std::wstring optionsHelpText() {
    std::wstring text =
        L"Removes Talvo for the current user.\n\n"
        L"Options (with / or -, in any case):\n"
        L"  /quiet, /S, /silent: uninstall without any window\n"
        L"  /?, /help: show this message\n\n"
        L"Exit codes of /quiet:\n";
    for (int code : {exit_code::kRemoved, exit_code::kNotInstalled, exit_code::kAlreadyRunning,
                     exit_code::kItemsLeftBehind, exit_code::kMsiInstallation}) {
        text += L"  " + std::to_wstring(code) + L"\t" + toWide(describeExitCode(code)) + L"\n";
    }
    text += L"\nThe log is %TEMP%\\TalvoUninstaller\\current_log.txt.";
    return text;
}

void showOptionsHelp() {
    MessageBoxW(nullptr, optionsHelpText().c_str(), kHelpCaption, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace uninstaller
