#pragma once

#include <string>

// Starts a program through the shell, with the file's own folder as the working folder.
// The result is not reported.
void shellExecuteOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& verb);
