#pragma once

#include <string>

// Deletes a folder with everything in it, as far as the system lets it:
// - every folder is opened once, relative to its parent, and every entry is checked and
//   deleted through its own handle, so a name swapped for a link meanwhile redirects nothing;
// - a link (junction, directory symlink, or any other reparse point) is removed itself and
//   never followed, so nothing outside the folder is ever touched; a path that is itself a
//   link is treated the same way;
// - an entry whose handle leads elsewhere (under Wine, a Unix link looks like a plain file or
//   folder) stays and is logged, and with it its folders;
// - a read-only file is deleted; a file that still cannot be deleted (in use, a running image,
//   the running program's own file) stays, and with it its folders. Nothing is moved aside.
// An empty path does nothing.
void deleteFolderRecursively(const std::wstring& path);
