#pragma once

#include <string>
#include <vector>

// A running program cannot be deleted, though it can be moved: these move its own file out of
// the folders it is to leave, and delete the moved file once the program has ended.

// The folders that go once the program has left them, innermost first: its own folder
// `ownFolder`, and when that sits below one of `productFolders`, each folder above it up to
// and including that product folder. Product folders are told by identity, so that a start
// through an 8.3 name or a "\\?\" path finds the same folders as one through the long name.
std::vector<std::wstring> findFoldersToRemoveAfterExit(const std::wstring& ownFolder,
                                                       const std::vector<std::wstring>& productFolders);

// The folder just outside the ones that go with the program's own folder `ownFolder` (the
// product folder around it, when it sits inside one); empty when there is none.
std::wstring getFolderOutsideOwnFolders(const std::wstring& ownFolder, const std::vector<std::wstring>& productFolders);

// Moves `own` to a fresh TVO name in %TEMP%, or, where %TEMP% is missing, too long, not
// writable, on another volume or inside one of `productFolders`, in `fallbackFolder` (none
// when empty). Gives the new full path, or empty when the file stayed.
std::wstring moveOwnFileAside(const std::wstring& own, const std::wstring& fallbackFolder,
                              const std::vector<std::wstring>& productFolders);

// Leaves a hidden command processor to delete `moved` (a TVO name) after the program has
// ended. False when it cannot be started.
bool deleteMovedFileAfterExit(const std::wstring& moved);

// The command that deletes `fileName` in its current folder once the program has ended: no
// AutoRun, extensions on and delayed expansion off whatever the registry says; it tries for up
// to 10 s. Only the system folder and the plain name are written into the text (cmd.exe
// expands '%' even in the value of a variable under Wine), so no path is ever re-read by its
// parser. Empty without a system folder, or when the name is not a plain temporary name.
std::wstring buildSelfRemovalCommand(const std::wstring& systemFolder, const std::wstring& fileName);
