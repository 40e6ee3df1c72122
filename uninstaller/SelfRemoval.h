#pragma once

#include "uninstaller/CommandLine.h"

#include <string>

// Moves the running program's file to the temporary folder and leaves a hidden command
// processor to remove its emptied folder after the program has ended. The command line is
// not read.
void removeOwnFolder(const CommandLine& commandLine);

// The command that removes the empty folder `folderName`, started in that folder's parent.
// Empty when it must not run: the name holds a character that cmd.exe would expand ('%' or
// '!'), or the command would not fit its buffer.
std::wstring buildFolderRemovalCommand(const std::wstring& systemFolder, const std::wstring& folderName);
