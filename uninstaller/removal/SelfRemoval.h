#pragma once

#include "uninstaller/run/CommandLine.h"

// Moves the running program's file out of its folder, removes the emptied folder (and the
// emptied product folder above it), and leaves a hidden command processor to delete the moved
// file after the program has ended. The command line is not read. False, after a Warn line,
// when the own folder stays.
bool removeOwnFolder(const CommandLine& commandLine);
