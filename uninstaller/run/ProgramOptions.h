#pragma once

#include <string>
#include <vector>

namespace uninstaller {

// The options an administrator may pass; /norestart is accepted and means nothing, everything
// else on the command line is ignored.
struct ProgramOptions {
    bool quiet = false;     // /quiet, /S, /silent, /qn, /q, /verysilent, --quiet: no window at all
    bool showHelp = false;  // /?, /help: lists the options and exit codes (box, or log when quiet)
    bool allUsers = false;  // /allusers: every profile of the machine, for an administrator; implies quiet
    std::vector<std::wstring> ignoredArguments;
};

// Options start with '/' or '-' and are matched without case.
ProgramOptions parseProgramOptions(const std::vector<std::wstring>& arguments);

// One Info line per ignored argument.
void logIgnoredArguments(const ProgramOptions& options);

}  // namespace uninstaller
