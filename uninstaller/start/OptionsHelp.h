#pragma once

#include <string>
#include <vector>

namespace uninstaller {

// The text of the /? message box: the options and the exit codes of a quiet run.
std::wstring optionsHelpText();

// That text line by line, without empty lines, as the log takes it.
std::vector<std::string> optionsHelpLines();

// Writes that text to the log, one Info line per line: a quiet run shows no window.
void logOptionsHelp();

// Shows that text in a message box and returns when it is dismissed.
void showOptionsHelp();

}  // namespace uninstaller
