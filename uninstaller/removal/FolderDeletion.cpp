#include "uninstaller/removal/FolderDeletion.h"

#include "FileUtils/RemovalPlan.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"

#include <windows.h>

#include <system_error>
#include <thread>
#include <vector>

namespace {

using handle_access::PlannedEntry;
using handle_access::RemovalPlan;

// Below this many files more threads cost more than they save.
constexpr size_t kFilesWorthMoreThreads = 256;
// Each file costs four calls into the system (open, check, delete, close); under Wine each is a
// round trip to the one-threaded wineserver, which four callers keep busy where two leave it
// waiting (measured: 4 threads clearly faster than 2, 8 slower than 4).
constexpr size_t kDeletionThreads = 4;

// What one thread left because its handle led elsewhere; logged once the threads are done.
using LeftEntries = std::vector<std::wstring>;

// A file that can still not be deleted (in use, a running image, the running program's own
// file) stays where it is: the uninstall names it and keeps itself, so that a later run can
// finish once it is free.
void deleteOrKeep(const RemovalPlan& plan, const PlannedEntry& file, LeftEntries& left) {
    DWORD error = ERROR_SUCCESS;
    common::UniqueHandle handle =
        handle_access::openPlannedEntry(plan, file, handle_access::EntryKind::File, error);
    if (!handle) {
        if (error == handle_access::kErrorHandleElsewhere) {
            left.push_back(plan.pathOf(file));
        }
        return;
    }
    handle_access::deleteThroughHandle(handle.get());
}

void deleteFiles(const RemovalPlan& plan, size_t first, size_t step, LeftEntries& left) {
    const std::vector<PlannedEntry>& files = plan.files;
    for (size_t i = first; i < files.size(); i += step) {
        deleteOrKeep(plan, files[i], left);
    }
}

LeftEntries deleteAllFiles(const RemovalPlan& plan) {
    const size_t threadCount = plan.files.size() < kFilesWorthMoreThreads ? 1 : kDeletionThreads;
    std::vector<LeftEntries> leftByThread(threadCount);
    std::vector<std::thread> helpers;
    size_t stride = threadCount;
    try {
        for (size_t first = 1; first < threadCount; ++first) {
            helpers.emplace_back(deleteFiles, std::cref(plan), first, threadCount, std::ref(leftByThread[first]));
        }
    } catch (const std::system_error&) {
        // Without helpers of its own this thread takes every file the missing ones would have.
        stride = 1;
        for (std::thread& helper : helpers) {
            helper.join();
        }
        helpers.clear();
        leftByThread.assign(threadCount, {});
    }
    deleteFiles(plan, 0, stride, leftByThread[0]);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    LeftEntries left;
    for (const LeftEntries& entries : leftByThread) {
        left.insert(left.end(), entries.begin(), entries.end());
    }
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
