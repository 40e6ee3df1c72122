#pragma once

#include <string>
#include <vector>

namespace uninstaller {

// What of the exe installation is still present after the uninstall: registry keys and values
// ("HKCU\..."), files, links and emptied folders by full path, and client processes that still
// run from the product's folders. The running program's file and the folders that lead to it
// are not counted: self-removal takes them after the exit.
std::vector<std::wstring> findRemainingProductItems(const std::wstring& ownPath);

// The same without the uninstall entry, which the uninstall removes only when this is empty.
std::vector<std::wstring> findItemsLeftBySteps(const std::wstring& ownPath);

// One Warn line per item, at most `limit` of them, then one line with the count of the rest.
void logRemainingProductItems(const std::vector<std::wstring>& items, size_t limit = 50);

}  // namespace uninstaller
