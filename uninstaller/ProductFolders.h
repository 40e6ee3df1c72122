#pragma once

#include <string>
#include <vector>

// The five application-data folders of the product, in removal order, under the given local
// application-data folder.
std::vector<std::wstring> getProductFolders(const std::wstring& localAppData);

// The folders that self-removal takes away once empty, innermost first: the program's own
// folder, and when that sits below one of the product folders, each folder above it up to and
// including that product folder. Compared without case.
std::vector<std::wstring> getFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                      const std::vector<std::wstring>& productFolders);
