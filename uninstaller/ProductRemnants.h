#pragma once

#include <string>
#include <vector>

namespace uninstaller {

// What of the exe installation is still present after the uninstall: registry keys and values
// ("HKCU\..."), and files, links and emptied folders by full path. The running program's file
// and the folders that lead to it are not counted: self-removal takes them after the exit.
std::vector<std::wstring> findRemainingProductItems(const std::wstring& ownPath);

// One Warn line per item, at most `limit` of them, then one line with the count of the rest.
void logRemainingProductItems(const std::vector<std::wstring>& items, size_t limit = 50);

}  // namespace uninstaller
