#pragma once

#include "uninstaller/CommandLine.h"

#include <string>

// Moves the running program's file out of its folder, removes the emptied folder (and the
// emptied product folder above it), and leaves a hidden command processor to delete the moved
// file after the program has ended. The command line is not read. False, after a Warn line,
// when the own folder stays.
bool removeOwnFolder(const CommandLine& commandLine);

// The command that deletes `fileName` in its current folder once the program has ended: no
// AutoRun, extensions on and delayed expansion off whatever the registry says; it tries for up
// to 10 s. Only the system folder and the plain name are written into the text (cmd.exe
// expands '%' even in the value of a variable under Wine), so no path is ever re-read by its
// parser. Empty without a system folder, or when the name is not a plain temporary name.
std::wstring buildSelfRemovalCommand(const std::wstring& systemFolder, const std::wstring& fileName);
