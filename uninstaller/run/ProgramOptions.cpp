#include "uninstaller/run/ProgramOptions.h"

#include "common/StringUtils.h"
#include "logging/Log.h"

namespace uninstaller {

namespace {

// Besides our own names, the ones that other installers' habits put on deployment command
// lines; "-quiet" is what remains of "--quiet" after its first dash.
const wchar_t* const kQuietNames[] = {L"quiet", L"s", L"silent", L"qn", L"q", L"verysilent", L"-quiet"};
const wchar_t* const kHelpNames[] = {L"?", L"help"};
const wchar_t* const kAllUsersNames[] = {L"allusers"};
// Taken without a word: this program never restarts Windows.
const wchar_t* const kAcceptedSilentlyNames[] = {L"norestart"};

template <size_t Count>
bool isOneOf(const std::wstring& name, const wchar_t* const (&names)[Count]) {
    for (const wchar_t* candidate : names) {
        if (compareIgnoreCase(name, candidate) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

ProgramOptions parseProgramOptions(const std::vector<std::wstring>& arguments) {
    ProgramOptions options;
    for (const std::wstring& argument : arguments) {
        const bool hasPrefix = argument.size() > 1 && (argument[0] == L'/' || argument[0] == L'-');
        const std::wstring name = hasPrefix ? argument.substr(1) : std::wstring();
        if (hasPrefix && isOneOf(name, kQuietNames)) {
            options.quiet = true;
        } else if (hasPrefix && isOneOf(name, kHelpNames)) {
            options.showHelp = true;
        } else if (hasPrefix && isOneOf(name, kAllUsersNames)) {
            // Run by deployment tools, where nobody sees a window.
            options.allUsers = true;
            options.quiet = true;
        } else if (hasPrefix && isOneOf(name, kAcceptedSilentlyNames)) {
            continue;
        } else {
            options.ignoredArguments.push_back(argument);
        }
    }
    return options;
}

void logIgnoredArguments(const ProgramOptions& options) {
    for (const std::wstring& argument : options.ignoredArguments) {
        LOG_INFO("Ignored argument: " << toNarrow(argument));
    }
}

}  // namespace uninstaller
