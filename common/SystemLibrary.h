#pragma once

#include <windows.h>

#include <string>

// Loads a DLL from the system folder only, by its full path. Names that could climb out of
// that folder are refused without trying to load anything. The caller frees the module.
HMODULE loadSystemLibrary(const std::wstring& fileName);

// The system folder, or empty when the system cannot name it.
std::wstring getSystemFolder();
