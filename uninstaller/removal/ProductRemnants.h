#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <string>
#include <vector>

namespace uninstaller {

// Named as left behind when the local application-data folder cannot be named: the product's
// folders may be there all the same.
inline const wchar_t* const kUnnamedProductFolders =
    L"the product's application-data folders (the local application-data folder cannot be named)";

// What of the profile's exe installation is still present after the uninstall: registry keys and values
// ("HKCU\..."), files, links and emptied folders by full path, and processes that still run
// from the product's folders (in the caller's session, or in any with ProcessScope::AnySession).
// The kept files and the folders that lead to them are not counted: self-removal takes them
// after the exit.
std::vector<std::wstring> findRemainingProductItems(const profiles::UserProfile& profile, const KeptFiles& kept,
                                                    ProcessScope scope = ProcessScope::CallersSession);
// The same with the running program's own file as the one kept file.
std::vector<std::wstring> findRemainingProductItems(const profiles::UserProfile& profile, const std::wstring& ownPath);

// The same without the uninstall entry, which the uninstall removes only when this is empty.
std::vector<std::wstring> findItemsLeftBySteps(const profiles::UserProfile& profile, const KeptFiles& kept,
                                               ProcessScope scope = ProcessScope::CallersSession);
std::vector<std::wstring> findItemsLeftBySteps(const profiles::UserProfile& profile, const std::wstring& ownPath);

// Whether anything of the exe installation is there, with or without its uninstall entry: the
// entry, the running program in one of the product folders, or any item the uninstall removes.
// A run cut off between the entry's removal and self-removal leaves the program and its folder.
bool isExePresent(const profiles::UserProfile& profile);

// One Warn line per item, at most `limit` of them, then one line with the count of the rest.
void logRemainingProductItems(const std::vector<std::wstring>& items, size_t limit = 50);

}  // namespace uninstaller
