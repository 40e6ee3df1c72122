#pragma once

#include <windows.h>

#include <string>

// Deletes the key root\subKey with all its values and subkeys, never following a registry
// link (REG_LINK) inside it: a link key is deleted itself and what it points to stays whole.
// A subKey that is itself a link is deleted the same way. Keys above subKey are opened as the
// system resolves them. ERROR_SUCCESS when the key is gone, the first failure otherwise.
LSTATUS deleteRegistryTreeWithoutFollowingLinks(HKEY root, const std::wstring& subKey);
