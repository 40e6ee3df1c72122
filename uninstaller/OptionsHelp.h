#pragma once

#include <string>

namespace uninstaller {

// The text of the /? message box: the options and the exit codes of a quiet run.
std::wstring optionsHelpText();

// Writes that text to the log, one Info line per line: a quiet run shows no window.
void logOptionsHelp();

// Shows that text in a message box and returns when it is dismissed.
void showOptionsHelp();

}  // namespace uninstaller
