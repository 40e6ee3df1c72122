#pragma once

// The first half of a tree removal that no swapped name can redirect: every folder of the
// tree is opened once, relative to its parent and never through a link, checked on its handle,
// and held open; files and links are listed by name below those held folders. The second half
// (deleting) opens each entry relative to its folder's handle and checks it again there.

#include "FileUtils/HandleAccess.h"

#include <windows.h>

#include <string>
#include <vector>

namespace handle_access {

struct PlannedFolder {
    common::UniqueHandle handle;
    std::wstring path;  // as finalPathOf gives it
};

struct PlannedEntry {
    size_t folder = 0;  // index into RemovalPlan::folders
    std::wstring name;
};

struct RemovalPlan {
    // [0] holds the tree (opened by path and never removed); the tree's root, when it is a real
    // folder, comes next, then every folder below it, each before its own subfolders.
    std::vector<PlannedFolder> folders;
    std::vector<PlannedEntry> files;
    // Reparse points (junctions, symbolic links, Wine's Unix links to folders): removed as
    // themselves, never entered.
    std::vector<PlannedEntry> links;
    // Full paths of folders whose handle led somewhere else than their name: left alone.
    std::vector<std::wstring> elsewhere;
    // The first folder that could not be opened or listed; its entries are not planned.
    DWORD error = ERROR_SUCCESS;
    // The tree's path did not exist.
    bool missing = false;

    std::wstring pathOf(const PlannedEntry& entry) const;
};

// Plans the removal of `path` (a folder, a file or a link). A path without a parent folder
// (a drive root) is refused with ERROR_INVALID_PARAMETER.
RemovalPlan planTreeRemoval(const std::wstring& path);

// The same for the entry `name` of a folder the caller holds open (and has checked), so that
// no name above the tree is looked up again. An empty handle gives ERROR_INVALID_HANDLE.
RemovalPlan planTreeRemovalIn(common::UniqueHandle container, const std::wstring& name);

// Opens a planned file or link relative to its held folder, and only when the handle is where
// its name says: under Wine a Unix link to a file shows as a plain file whose handle is its
// target. ERROR_SUCCESS, the failure to open, or kErrorHandleElsewhere for an entry
// whose handle is elsewhere (the handle is then closed and nothing may be done to it).
common::UniqueHandle openPlannedEntry(const RemovalPlan& plan, const PlannedEntry& entry, EntryKind kind,
                                      DWORD& error);

// Deletes a planned link itself, through a handle that shows the reparse point. A link that
// the system opens as its target (a Unix link under Wine) stays: kErrorHandleElsewhere.
DWORD deletePlannedLink(const RemovalPlan& plan, const PlannedEntry& link);

// Deletes a planned folder through its held handle, which is then closed. Succeeds only for a
// folder that is empty by now.
DWORD deletePlannedFolder(RemovalPlan& plan, size_t folder);

}  // namespace handle_access
