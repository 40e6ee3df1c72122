#pragma once

// Reading the program's embedded texts: raw resource bytes and string-table entries.

#include <windows.h>

#include <optional>
#include <string>

// The bytes of resource `id` of `type` in `module` (null: the program itself), as they are
// stored. Nothing when the resource is missing, cannot be loaded or is empty.
std::optional<std::string> readResourceBytes(HMODULE module, int id, const wchar_t* type);

// String-table entry `id` of `module`; empty when it is missing or empty.
std::wstring readResourceString(HMODULE module, UINT id);
