#pragma once

#include <windows.h>

#include <string>

// The four registry primitives. None reports an error: a key that does not open reads as
// absent and a value that cannot be read reads as empty. The two deletions open the path one
// key at a time and touch nothing when a key on it is a registry link (logged at Warn).

std::wstring readRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
bool registryKeyExists(HKEY root, const std::wstring& subKey);
LSTATUS deleteRegistryTree(HKEY root, const std::wstring& subKey);
void deleteRegistryValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
