#pragma once

#include "uninstaller/profiles/UserProfile.h"

#include <string>
#include <vector>

// The five application-data folders of the product, in removal order, under the given local
// application-data folder.
std::vector<std::wstring> getProductFolders(const std::wstring& localAppData);

// The same for the user's local application-data folder; empty when it is unknown.
std::vector<std::wstring> getProductFolders(const profiles::UserProfile& profile);

// The folders that self-removal takes away once empty, innermost first: the program's own
// folder, and when that sits below one of the product folders, each folder above it up to and
// including that product folder. Compared without case.
std::vector<std::wstring> getFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                      const std::vector<std::wstring>& productFolders);

// The folders a client process may run from: the five product folders and the exe install
// folder, which is left out when empty or a drive root.
std::vector<std::wstring> getClientFolders(const std::wstring& localAppData, const std::wstring& exeInstallFolder);

// Whether `path` lies below one of `folders`, compared without case.
bool isInsideAnyFolder(const std::wstring& path, const std::vector<std::wstring>& folders);
