#pragma once

#include <windows.h>

#include <string>

// Deletes the key root\subKey with all its values and subkeys, never following a registry
// link (REG_LINK) inside it: a link key is deleted itself and what it points to stays whole.
// A subKey that is itself a link is deleted the same way. The keys above subKey are opened one
// at a time as themselves below the fixed roots (see openParentWithoutLinks): when one of them
// is a link, nothing is deleted and kRegistryLinkOnThePath is given. ERROR_SUCCESS when the key
// is gone, the first failure otherwise.
LSTATUS deleteRegistryTreeWithoutFollowingLinks(HKEY root, const std::wstring& subKey);
