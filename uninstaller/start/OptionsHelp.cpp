/*
 * Composes the help as one wide string and derives the other forms from it: the message box shows
 * it whole, while the log gets it narrowed and cut at its line breaks. An option added to the text
 * therefore reaches both outputs.
 */
#include "uninstaller/start/OptionsHelp.h"

#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/run/ExitCodes.h"

#include <windows.h>

#include <algorithm>

namespace uninstaller {

namespace {

const wchar_t* const kHelpCaption = L"Talvo Uninstaller";

}  // namespace

std::wstring optionsHelpText() {
    std::wstring text =
        L"Removes Talvo for the current user.\n\n"
        L"Options (with / or -, in any case):\n"
        L"  /quiet, /S, /silent (also /qn, /q, /verysilent, --quiet): uninstall without any window\n"
        L"  /?, /help: show this message (with /quiet: write it to the log)\n"
        L"  /allusers: uninstall for every user profile of the machine (an elevated administrator or\n"
        L"    SYSTEM; implies /quiet)\n"
        L"  /norestart: accepted; the uninstall never restarts Windows\n\n"
        L"Exit codes of /quiet:\n";
    // The codes appear in the order of this list, and a code that is not in it is missing from the
    // help. The wording comes from describeExitCode, so the table agrees with the exit code lines
    // that other code writes.
    for (int code : {exit_code::kRemoved, exit_code::kNotInstalled, exit_code::kNotInstalledCopy,
                     exit_code::kAlreadyRunning, exit_code::kItemsLeftBehind, exit_code::kMsiInstallation,
                     exit_code::kHelpRequested, exit_code::kNotAllowed, exit_code::kInstalledForOtherProfiles}) {
        text += L"  " + std::to_wstring(code) + L"\t" + toWide(describeExitCode(code)) + L"\n";
    }
    text += L"\nThe log is %TEMP%\\TalvoUninstaller\\current_log.txt.";
    return text;
}

std::vector<std::string> optionsHelpLines() {
    std::vector<std::string> lines;
    const std::string text = toNarrow(optionsHelpText());
    size_t start = 0;
    while (start < text.size()) {
        // The last line has no break after it: find returns npos, which min brings down to the
        // text's size, and the next start lies past the end. "a\n\nb" gives "a" from 0 to 1,
        // nothing at 2, then "b" from 3 to 4.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

void logOptionsHelp() {
    for (const std::string& line : optionsHelpLines()) {
        LOG_INFO(line);
    }
}

void showOptionsHelp() {
    MessageBoxW(nullptr, optionsHelpText().c_str(), kHelpCaption, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace uninstaller
