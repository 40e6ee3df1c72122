#include "uninstaller/handover/NewerCopyHandOver.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/handover/HandOverRefusal.h"
#include "uninstaller/handover/ProductVersion.h"
#include "uninstaller/handover/QuietHandOver.h"
#include "uninstaller/handover/VerifiedCopyStart.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/run/InitLogging.h"

#include <windows.h>
#include <shlobj.h>

namespace {

void warnNotStarted(const std::string& reason, const std::wstring& candidate) {
    // Never started, but said aloud: the run goes on with this program's own flow.
    LOG_WARN("Newer copy not started (" << reason << "): " << toNarrow(candidate));
}

// The copy removes the product's folders; a waiting program must not pin one of them as its
// current folder.
void leaveProductFolders() {
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    if (!systemFolder.empty()) {
        SetCurrentDirectoryW(systemFolder.c_str());
    }
}

}  // namespace

HandOverResult handOverToNewerCopy(const CommandLine& commandLine, const profiles::UserProfile& caller,
                                   int* copyExitCode, const HandOverOptions& options) {
    const std::wstring own = getModulePath();
    const std::wstring updateFolder = getUpdateFolder(caller);
    if (updateFolder.empty()) {
        return HandOverResult::NoNewerCopy;
    }
    const std::wstring candidate = joinStrings({updateFolder, getFileName(own)}, L"\\");
    // A copy is never newer than itself, and this test keeps a started copy from handing over
    // again.
    if (compareIgnoreCase(candidate, own) == 0) {
        return HandOverResult::NoNewerCopy;
    }
    // Opened once and shared for reading only: until the copy has started, nobody can write,
    // replace, rename or delete the file that is checked here.
    common::UniqueHandle file(CreateFileW(candidate.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return HandOverResult::NoNewerCopy;
        }
        warnNotStarted("cannot be opened for the checks, error " + std::to_string(error), candidate);
        return HandOverResult::Refused;
    }
    if (!isVersionNewer(getOpenFileProductVersion(file.get()), getFileProductVersion(own))) {
        return HandOverResult::NoNewerCopy;
    }
    const std::string refusal = findHandOverRefusal(file.get(), candidate, own);
    if (!refusal.empty()) {
        warnNotStarted(refusal, candidate);
        return HandOverResult::Refused;
    }
    if (options.beforeStart) {
        options.beforeStart();
    }
    SuspendedCopy copy = createSuspendedCopy(file.get(), candidate, commandLine.rawCommandLine, updateFolder);
    if (!copy.process) {
        warnNotStarted(copy.failure, candidate);
        return HandOverResult::NotStarted;
    }
    const bool waits = copyExitCode != nullptr;
    if (waits) {
        // The program's file stays where it is: the copy leaves it in place, and this program
        // removes it afterwards only when the copy has finished the uninstall.
        leaveProductFolders();
        LOG_INFO("Handing over to the newer copy and waiting for its exit code: " << toNarrow(candidate));
    } else {
        LOG_INFO("Handing over to the newer copy: " << toNarrow(candidate));
    }
    // Both programs log into the same file; the copy keeps this run's lines as the previous
    // run's log only when this program no longer holds the file open.
    closeLogFile();
    if (ResumeThread(copy.thread.get()) == static_cast<DWORD>(-1)) {
        const DWORD error = GetLastError();
        TerminateProcess(copy.process.get(), ERROR_INSTALL_FAILURE);
        initLogging();
        warnNotStarted("cannot be resumed, error " + std::to_string(error), candidate);
        return HandOverResult::NotStarted;
    }
    copy.thread.reset();
    // The copy runs from its mapped image now; it must be free to move its own file away when
    // it removes its folder.
    file.reset();
    if (waits) {
        *copyExitCode = uninstaller::waitForCopyExitCode(copy.process.get(), candidate, options.waitLimit);
    }
    return HandOverResult::Started;
}
