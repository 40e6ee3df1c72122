#include "uninstaller/FolderDeletion.h"

#include "FileUtils/RemovalPlan.h"
#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"

#include <windows.h>

#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using handle_access::PlannedEntry;
using handle_access::RemovalPlan;

// Below this many files a second thread costs more than it saves.
constexpr size_t kFilesWorthASecondThread = 256;

struct DeletionContext {
    const RemovalPlan& plan;
    std::optional<FileIdentity> own;
    std::wstring tempPath;
};

// What one thread left because its handle led elsewhere; logged once the threads are done.
using LeftEntries = std::vector<std::wstring>;

void deleteOrMoveAside(const DeletionContext& context, const PlannedEntry& file, LeftEntries& left) {
    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle handle =
        handle_access::openPlannedEntry(context.plan, file, handle_access::EntryKind::File, error);
    if (!handle) {
        if (error == handle_access::kErrorHandleElsewhere) {
            left.push_back(context.plan.pathOf(file));
        }
        return;
    }
    if (handle_access::deleteThroughHandle(handle.get()) == ERROR_SUCCESS) {
        return;
    }
    // The running program's own file stays; self-removal moves it away at the very end.
    if (context.own && identityOfHandle(handle.get()) == context.own) {
        return;
    }
    // Without a temporary folder the target would be a name in the current folder.
    if (context.tempPath.empty()) {
        return;
    }
    handle_access::renameThroughHandle(handle.get(),
                                       toExtendedLengthPath(context.tempPath + file.name + unixTimeString()));
}

void deleteFiles(const DeletionContext& context, size_t first, size_t step, LeftEntries& left) {
    const std::vector<PlannedEntry>& files = context.plan.files;
    for (size_t i = first; i < files.size(); i += step) {
        deleteOrMoveAside(context, files[i], left);
    }
}

LeftEntries deleteAllFiles(const RemovalPlan& plan) {
    const DeletionContext context{plan, identityOfPath(getModulePath()), getTempPath()};
    LeftEntries left;
    if (plan.files.size() < kFilesWorthASecondThread) {
        deleteFiles(context, 0, 1, left);
        return left;
    }
    LeftEntries leftByHelper;
    std::thread helper;
    try {
        helper = std::thread(deleteFiles, std::cref(context), 1, 2, std::ref(leftByHelper));
    } catch (const std::system_error&) {
        deleteFiles(context, 0, 1, left);
        return left;
    }
    deleteFiles(context, 0, 2, left);
    helper.join();
    left.insert(left.end(), leftByHelper.begin(), leftByHelper.end());
    return left;
}

void logLeftInPlace(const std::wstring& path) {
    LOG_WARN("Left in place, it leads outside the folder: " << toNarrow(withoutExtendedLengthPrefix(path)));
}

}  // namespace

void deleteFolderRecursively(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // No name loses a trailing dot or space, none turns into a device, and length is no limit.
    RemovalPlan plan = handle_access::planTreeRemoval(toExtendedLengthPath(path));
    if (plan.missing) {
        return;
    }
    if (plan.error != ERROR_SUCCESS) {
        LOG_DEBUG("Not every folder could be listed, error " << plan.error);
    }
    for (const std::wstring& left : plan.elsewhere) {
        logLeftInPlace(left);
    }
    for (const std::wstring& left : deleteAllFiles(plan)) {
        logLeftInPlace(left);
    }
    for (const PlannedEntry& link : plan.links) {
        // Under Wine no Win32 call reaches a Unix link to a folder itself; it stays.
        if (handle_access::deletePlannedLink(plan, link) == handle_access::kErrorHandleElsewhere) {
            logLeftInPlace(plan.pathOf(link));
        }
    }
    // Deepest first; only folders that are empty by now go, the others keep what could not.
    for (size_t folder = plan.folders.size(); folder-- > 1;) {
        handle_access::deletePlannedFolder(plan, folder);
    }
}
