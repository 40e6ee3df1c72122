#pragma once

// Files and folders reached through handles: a folder is opened as itself (never as what a
// link points to), listed through its handle, and each entry is opened relative to that
// handle. What is checked on a handle is what is then changed through it, so a name that is
// swapped in between can redirect nothing. Errors are Win32 codes.

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace handle_access {

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;
};

enum class EntryKind { File, Folder, Either };

// ERROR_REPARSE_POINT_ENCOUNTERED, which this tool chain's headers lack: the entry's handle
// leads somewhere else than its name, so nothing was done to it.
constexpr DWORD kErrorHandleElsewhere = 4395;

// Opens a folder by its path, for listing and for opening its entries. This is where a walk
// starts, the one place a name is resolved by the system (links included).
common::UniqueHandle openFolderByPath(const std::wstring& path, DWORD& error);

// Opens `name` in the folder `parent` as itself, whatever it is or points to, for deletion.
// File insists on a non-folder, Folder on a folder (each fails otherwise); a folder that
// another process holds without delete sharing is opened for listing only.
common::UniqueHandle openEntry(HANDLE parent, const std::wstring& name, EntryKind kind, DWORD& error);

// The folder's entries without "." and "..". False when the listing failed, with `error` set.
bool listFolder(HANDLE folder, std::vector<FolderEntry>& entries, DWORD& error);

// The attributes read on the handle, or INVALID_FILE_ATTRIBUTES.
DWORD attributesOf(HANDLE handle);

// The full path the system holds for the handle, or empty: its object name ("C:\..." under
// Wine, "\Device\HarddiskVolume1\..." on Windows), only ever compared with another such
// path. Under Wine a handle opened on a Unix symlink names the link's target here.
std::wstring finalPathOf(HANDLE handle);

// The final path of an entry named `name` in the folder whose final path is `folder`.
std::wstring childPath(const std::wstring& folder, const std::wstring& name);

// Whether the handle's final path is `expected` (as finalPathOf and childPath give it): the
// folder part the same, the last name the same but for trailing dots and spaces, which Wine's
// names lose; case is ignored.
bool handleIsAt(HANDLE handle, const std::wstring& expected);
bool sameEntryPath(const std::wstring& actual, const std::wstring& expected);

// Deletes what the handle names: with POSIX semantics where the system has them, otherwise by
// its delete disposition, taken effect when the handle closes. A read-only attribute is cleared
// first. Gives ERROR_SUCCESS or the failure.
DWORD deleteThroughHandle(HANDLE handle);

// Renames what the handle names to the full path `target`; an existing target is replaced
// only when asked.
DWORD renameThroughHandle(HANDLE handle, const std::wstring& target, bool replaceExisting = false);

}  // namespace handle_access
