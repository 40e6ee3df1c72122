#pragma once

#include <windows.h>

#include <string>

// The four registry primitives. None reports an error: a key that does not open reads as
// absent and a value that cannot be read reads as empty.

std::wstring readRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
bool registryKeyExists(HKEY root, const std::wstring& subKey);
LSTATUS deleteRegistryTree(HKEY root, const std::wstring& subKey);
void deleteRegistryValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
