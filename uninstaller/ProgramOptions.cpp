#include "uninstaller/ProgramOptions.h"

#include "common/StringUtils.h"
#include "logging/Log.h"

namespace uninstaller {

namespace {

const wchar_t* const kQuietNames[] = {L"quiet", L"s", L"silent"};
const wchar_t* const kHelpNames[] = {L"?", L"help"};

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
