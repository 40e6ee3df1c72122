#pragma once

// Opens a folder of another user's profile as an administrator may: every folder from the
// profile folder down is opened relative to the one above it and never through a link, since
// the user can make any of them (AppData\Local\Programs, say) a junction to C:\Windows.

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>

namespace profiles {

enum class FolderOpening {
    Opened,          // `folder` holds it
    Missing,         // a folder on the way does not exist: nothing of the product is there
    LinkOnTheWay,    // `link` names a junction, symbolic link or Unix link on the way: leave the item
    OutsideProfile,  // the path does not lie below the profile folder: leave the item
    Failed,          // `error` tells why
};

struct OpenedFolder {
    FolderOpening result = FolderOpening::Failed;
    common::UniqueHandle folder;  // held open for listing and opening entries relative to it
    std::wstring finalPath;       // the folder's path as handle_access::finalPathOf gives it
    std::wstring link;            // with LinkOnTheWay: the path of the link, as the caller named it
    DWORD error = ERROR_SUCCESS;
};

// Opens `path`, which must be `profileFolder` or lie below it (compared without case). The
// profile folder itself is opened by its name, as the system resolves it.
OpenedFolder openFolderBelowProfile(const std::wstring& profileFolder, const std::wstring& path);

}  // namespace profiles
