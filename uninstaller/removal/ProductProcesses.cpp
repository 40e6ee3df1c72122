/*
 * Ends or lists the processes whose image lies in given folders, whatever their names. Each pass
 * takes a fresh snapshot, opens the matching processes through openProductProcess and drops those
 * with kept images; endOne then tries to move the image aside, terminates the process, waits, and
 * deletes the moved file or puts it back. The description goes through the same selection, so both
 * apply the same rules on which processes count.
 */
#include "uninstaller/removal/ProductProcesses.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/removal/OwnFileAside.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <tlhelp32.h>

namespace uninstaller {

namespace {

// Long enough for a process to write its last bytes; short enough that one stuck in the kernel
// does not hold the uninstall for long.
constexpr DWORD kExitWaitMs = 5000;

std::vector<DWORD> findAllProcessIds() {
    std::vector<DWORD> processIds;
    common::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!snapshot || !Process32FirstW(snapshot.get(), &entry)) {
        return processIds;
    }
    do {
        // This program must not end itself, and id 0 is the system's idle process, which cannot be
        // opened.
        if (entry.th32ProcessID != GetCurrentProcessId() && entry.th32ProcessID != 0) {
            processIds.push_back(entry.th32ProcessID);
        }
    } while (Process32NextW(snapshot.get(), &entry));
    return processIds;
}

// Holds the image path as it was before endOne moves the file, since that is where the file is put
// back.
struct ProductProcess {
    common::UniqueHandle handle;
    std::wstring image;
};

std::vector<ProductProcess> openProductProcesses(const std::vector<FileIdentity>& folders, const KeptFiles& kept,
                                                 DWORD access, ProcessScope scope) {
    std::vector<ProductProcess> found;
    for (const DWORD processId : findAllProcessIds()) {
        common::UniqueHandle process = openProductProcess(processId, folders, access, scope);
        if (!process) {
            continue;
        }
        std::wstring image = imagePathOfProcess(process.get());
        if (!kept.holdsPath(image)) {
            found.push_back({std::move(process), std::move(image)});
        }
    }
    return found;
}

// True when the process is gone.
bool endOne(const ProductProcess& process, const std::vector<std::wstring>& productFolders) {
    const DWORD processId = GetProcessId(process.handle.get());
    // Moved out first: a process started again from this file finds nothing there.
    const std::wstring moved = moveOwnFileAside(process.image, L"", productFolders);
    // The process is ended even when its file stayed. Of two processes with one image, the first
    // takes the file away and the second finds nothing to move; deleting the file fails while the
    // second still runs, and is then left to the hidden command.
    TerminateProcess(process.handle.get(), 0);
    const bool gone = WaitForSingleObject(process.handle.get(), kExitWaitMs) == WAIT_OBJECT_0;
    if (!moved.empty()) {
        // Without flags, the move back does not replace a file that has since appeared under the
        // old name.
        if (!gone) {
            // Still running: its image goes back where the next run finds it, not into %TEMP%.
            MoveFileExW(moved.c_str(), process.image.c_str(), 0);
        } else if (!DeleteFileW(moved.c_str())) {
            deleteMovedFileAfterExit(moved);
        }
    }
    if (!gone) {
        LOG_WARN("Process " << processId << " still runs: " << toNarrow(process.image));
        return false;
    }
    LOG_INFO("Ended process " << processId << ": " << toNarrow(process.image));
    return true;
}

}  // namespace

void endProductProcesses(const std::vector<std::wstring>& folders, const std::vector<std::wstring>& productFolders,
                         const KeptFiles& kept, int passes, DWORD delayMs, ProcessScope scope) {
    const std::vector<FileIdentity> folderIdentities = identitiesOfPaths(folders);
    if (folderIdentities.empty()) {
        return;
    }
    for (int pass = 0; pass < passes; ++pass) {
        bool endedAny = false;
        // The list lives as long as the loop, so its handles stay open and no listed id can pass
        // to another process meanwhile.
        for (const ProductProcess& process :
             openProductProcesses(folderIdentities, kept, PROCESS_TERMINATE | SYNCHRONIZE, scope)) {
            // endOne stands first, since `||` would skip it once a process had been ended.
            endedAny = endOne(process, productFolders) || endedAny;
        }
        if (!endedAny) {
            return;
        }
        Sleep(delayMs);
    }
}

std::vector<std::wstring> describeRunningProductProcesses(const std::vector<std::wstring>& folders,
                                                          const KeptFiles& kept, ProcessScope scope) {
    std::vector<std::wstring> running;
    for (const ProductProcess& process : openProductProcesses(identitiesOfPaths(folders), kept, SYNCHRONIZE, scope)) {
        // Without SYNCHRONIZE this wait would fail rather than time out, and a running process
        // would go unreported.
        if (WaitForSingleObject(process.handle.get(), 0) == WAIT_TIMEOUT) {
            running.push_back(L"process " + std::to_wstring(GetProcessId(process.handle.get())) + L": " +
                              process.image);
        }
    }
    return running;
}

}  // namespace uninstaller
