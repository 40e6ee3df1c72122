#include "FileUtils/TreeRemoval.h"

#include "FileUtils/RemovalPlan.h"

#include <windows.h>

namespace fileutils_detail {

namespace {

std::error_code systemError(DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()); }

}  // namespace

std::uintmax_t removeTreeWithoutFollowingLinks(const std::wstring& path, std::error_code& error) {
    error.clear();
    handle_access::RemovalPlan plan = handle_access::planTreeRemoval(path);
    if (plan.missing) {
        return 0;
    }
    if (plan.error != ERROR_SUCCESS) {
        error = systemError(plan.error);
        return 0;
    }
    if (!plan.elsewhere.empty()) {
        error = systemError(handle_access::kErrorHandleElsewhere);
        return 0;
    }
    std::uintmax_t removed = 0;
    for (const handle_access::PlannedEntry& file : plan.files) {
        DWORD code = ERROR_SUCCESS;
        common::UniqueHandle handle =
            handle_access::openPlannedEntry(plan, file, handle_access::EntryKind::File, code);
        if (handle) {
            code = handle_access::deleteThroughHandle(handle.get());
        }
        if (code != ERROR_SUCCESS) {
            error = systemError(code);
            return removed;
        }
        ++removed;
    }
    for (const handle_access::PlannedEntry& link : plan.links) {
        const DWORD code = handle_access::deletePlannedLink(plan, link);
        if (code != ERROR_SUCCESS) {
            error = systemError(code);
            return removed;
        }
        ++removed;
    }
    for (size_t folder = plan.folders.size(); folder-- > 1;) {
        const DWORD code = handle_access::deletePlannedFolder(plan, folder);
        if (code != ERROR_SUCCESS) {
            error = systemError(code);
            return removed;
        }
        ++removed;
    }
    return removed;
}

}  // namespace fileutils_detail
