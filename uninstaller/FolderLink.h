#pragma once

#include <string>

// Removes a folder link (junction, directory symbolic link, mount point) itself, never what it
// points to. True when the link is gone.
bool removeFolderLink(const std::wstring& link);
