#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

// The first key of a removed item's path that is a registry link (REG_LINK) makes the item
// unsafe to touch: LSTATUS given for it (ERROR_REPARSE_POINT_ENCOUNTERED).
constexpr LSTATUS kRegistryLinkOnThePath = 4395;

// True when the key (opened with REG_OPTION_OPEN_LINK) is a registry link itself.
bool isRegistryLink(HKEY key);

// Opens root\subKey one key at a time, each as itself (REG_OPTION_OPEN_LINK), below the fixed
// roots "Software" and "Software\Classes", which the system resolves (on Windows the latter is
// a link of its own). Keys on the way are opened for reading only; the last with `access`.
// Gives kRegistryLinkOnThePath, with nothing opened, when any key below the fixed root is a
// link, the last one included.
LSTATUS openKeyWithoutLinks(HKEY root, const std::wstring& subKey, REGSAM access, common::UniqueHkey& key);

// The parent of root\subKey opened the same way, with `access`, and the last name of subKey.
LSTATUS openParentWithoutLinks(HKEY root, const std::wstring& subKey, REGSAM access, common::UniqueHkey& parent,
                               std::wstring& lastName);
