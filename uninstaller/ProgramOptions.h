#pragma once

#include <string>
#include <vector>

namespace uninstaller {

// The options an administrator may pass; everything else on the command line is ignored.
struct ProgramOptions {
    bool quiet = false;     // /quiet, /S, /silent: the whole run without any window
    bool showHelp = false;  // /?, /help: a message box that lists the options and exit codes
    std::vector<std::wstring> ignoredArguments;
};

// Options start with '/' or '-' and are matched without case.
ProgramOptions parseProgramOptions(const std::vector<std::wstring>& arguments);

// One Info line per ignored argument.
void logIgnoredArguments(const ProgramOptions& options);

}  // namespace uninstaller
