#pragma once

#include <string>
#include <vector>

// The program's command line: carried along, never interpreted.
struct CommandLine {
    std::vector<std::wstring> arguments;  // without the program path
    std::wstring rawCommandLine;          // as wWinMain received it
};
