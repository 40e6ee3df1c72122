#pragma once

#include <string>

// Deletes a folder with everything in it, as far as the system lets it:
// - a link (junction, directory symlink, or any other reparse point) is removed itself and
//   never followed, so nothing outside the folder is ever touched; a path that is itself a
//   link is treated the same way;
// - a file that cannot be deleted is moved to the temporary folder as its name followed by
//   the Unix time, unless it is the running program's own file;
// - a file that can be neither deleted nor moved stays, and with it its folders.
// An empty path does nothing.
void deleteFolderRecursively(const std::wstring& path);
