#include "FileUtils/RemovalPlan.h"

namespace handle_access {

namespace {

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

void noteError(RemovalPlan& plan, DWORD error) {
    if (plan.error == ERROR_SUCCESS) {
        plan.error = error;
    }
}

// Adds the folder `name` of plan.folders[parent] and everything below it. The listing said it
// is a real folder; the handle must say so too, and be where the name is.
void planOneFolder(RemovalPlan& plan, const PlannedEntry& entry, std::vector<PlannedEntry>& subfolders) {
    const std::wstring expected = plan.pathOf(entry);
    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle folder = openEntry(plan.folders[entry.folder].handle.get(), entry.name, EntryKind::Folder, error);
    if (!folder) {
        noteError(plan, error);
        return;
    }
    if (isLink(attributesOf(folder.get()))) {
        // Swapped for a junction since the listing: removed as a link, never entered.
        plan.links.push_back(entry);
        return;
    }
    std::wstring actual = finalPathOf(folder.get());
    if (!sameEntryPath(actual, expected)) {
        plan.elsewhere.push_back(expected);
        return;
    }
    // Its entries are then named as the system names them ("dir." is "dir" under Wine).
    const size_t index = plan.folders.size();
    plan.folders.push_back({std::move(folder), std::move(actual)});
    std::vector<FolderEntry> entries;
    if (!listFolder(plan.folders[index].handle.get(), entries, error)) {
        noteError(plan, error);
    }
    for (const FolderEntry& child : entries) {
        if (isLink(child.attributes)) {
            plan.links.push_back({index, child.name});
        } else if (isFolder(child.attributes)) {
            subfolders.push_back({index, child.name});
        } else {
            plan.files.push_back({index, child.name});
        }
    }
}

// The tree is walked with a list of its own instead of recursion, so that no depth of folders
// can exhaust the stack. Every folder still comes before its own subfolders.
void planFolder(RemovalPlan& plan, size_t parent, const std::wstring& name) {
    std::vector<PlannedEntry> pending{{parent, name}};
    std::vector<PlannedEntry> subfolders;
    while (!pending.empty()) {
        const PlannedEntry entry = std::move(pending.back());
        pending.pop_back();
        subfolders.clear();
        planOneFolder(plan, entry, subfolders);
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
}

}  // namespace

std::wstring RemovalPlan::pathOf(const PlannedEntry& entry) const {
    return childPath(folders[entry.folder].path, entry.name);
}

RemovalPlan planTreeRemoval(const std::wstring& path) {
    RemovalPlan plan;
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    const size_t cut = trimmed.find_last_of(L"\\/");
    if (trimmed.empty() || trimmed.back() == L':' || (cut != std::wstring::npos && cut + 1 >= trimmed.size())) {
        plan.error = ERROR_INVALID_PARAMETER;
        return plan;
    }
    // Keep the separator of a drive root ("C:\"), which names the root rather than the drive's
    // current folder; a bare name lies in the current folder.
    const bool parentIsRoot =
        cut == 0 || (cut != std::wstring::npos && (trimmed[cut - 1] == L':' || trimmed[cut - 1] == L'?'));
    const std::wstring parentPath =
        cut == std::wstring::npos ? std::wstring(L".") : trimmed.substr(0, parentIsRoot ? cut + 1 : cut);
    const std::wstring name = cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);

    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle container = openFolderByPath(parentPath, error);
    if (!container) {
        plan.missing = isMissing(error);
        plan.error = plan.missing ? ERROR_SUCCESS : error;
        return plan;
    }
    return planTreeRemovalIn(std::move(container), name);
}

RemovalPlan planTreeRemovalIn(common::UniqueHandle container, const std::wstring& name) {
    RemovalPlan plan;
    std::wstring containerPath = container ? finalPathOf(container.get()) : std::wstring();
    if (containerPath.empty()) {
        plan.error = container ? GetLastError() : ERROR_INVALID_HANDLE;
        return plan;
    }
    plan.folders.push_back({std::move(container), std::move(containerPath)});

    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle root = openEntry(plan.folders[0].handle.get(), name, EntryKind::Either, error);
    if (!root) {
        plan.missing = isMissing(error);
        plan.error = plan.missing ? ERROR_SUCCESS : error;
        return plan;
    }
    const DWORD attributes = attributesOf(root.get());
    const PlannedEntry rootEntry{0, name};
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        plan.error = GetLastError();
    } else if (isLink(attributes)) {
        plan.links.push_back(rootEntry);
    } else if (!handleIsAt(root.get(), plan.pathOf(rootEntry))) {
        plan.elsewhere.push_back(plan.pathOf(rootEntry));
    } else if (isFolder(attributes)) {
        root.reset();
        planFolder(plan, 0, name);
    } else {
        plan.files.push_back(rootEntry);
    }
    return plan;
}

common::UniqueHandle openPlannedEntry(const RemovalPlan& plan, const PlannedEntry& entry, EntryKind kind,
                                      DWORD& error) {
    common::UniqueHandle handle = openEntry(plan.folders[entry.folder].handle.get(), entry.name, kind, error);
    if (handle && !handleIsAt(handle.get(), plan.pathOf(entry))) {
        error = kErrorHandleElsewhere;
        handle.reset();
    }
    return handle;
}

DWORD deletePlannedLink(const RemovalPlan& plan, const PlannedEntry& link) {
    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle handle = openEntry(plan.folders[link.folder].handle.get(), link.name, EntryKind::Either, error);
    if (!handle) {
        return error;
    }
    const DWORD attributes = attributesOf(handle.get());
    if (attributes == INVALID_FILE_ATTRIBUTES || !isLink(attributes) || !handleIsAt(handle.get(), plan.pathOf(link))) {
        return kErrorHandleElsewhere;
    }
    return deleteThroughHandle(handle.get());
}

DWORD deletePlannedFolder(RemovalPlan& plan, size_t folder) {
    if (folder == 0 || folder >= plan.folders.size() || !plan.folders[folder].handle) {
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD error = deleteThroughHandle(plan.folders[folder].handle.get());
    // Without POSIX semantics the folder goes when its last handle closes.
    plan.folders[folder].handle.reset();
    return error;
}

}  // namespace handle_access
