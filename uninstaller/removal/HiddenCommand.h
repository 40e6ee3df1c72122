#pragma once

#include <string>

// Starts one process without a window and does not wait for it. An empty working folder
// means the caller's current folder.
void runHiddenCommand(const std::wstring& commandLine, const std::wstring& workingFolder = {});
