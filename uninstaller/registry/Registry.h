#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The four registry primitives. None reports an error: a key that does not open reads as
// absent. The two deletions open the path one key at a time and touch nothing when a key on
// it is a registry link (logged at Warn).

// A REG_SZ or REG_EXPAND_SZ value of root\subKey as stored (nothing expanded), up to its first
// NUL; nothing when the key or value is missing or of another type. `expandable`, when given,
// tells REG_EXPAND_SZ.
std::optional<std::wstring> readRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                               bool* expandable = nullptr);
bool registryKeyExists(HKEY root, const std::wstring& subKey);
LSTATUS deleteRegistryTree(HKEY root, const std::wstring& subKey);
void deleteRegistryValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
