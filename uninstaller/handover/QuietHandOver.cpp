#include "uninstaller/handover/QuietHandOver.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/InitLogging.h"

#include <windows.h>

namespace uninstaller {

namespace {

constexpr DWORD kEndedCopyWaitMs = 10000;

}  // namespace

int waitForCopyExitCode(HANDLE process, const std::wstring& copyPath, std::chrono::milliseconds limit) {
    if (WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
        // Ended, so that the script's next step never overlaps a run of ours; a run cut off
        // anywhere is finished by the next one.
        TerminateProcess(process, exit_code::kItemsLeftBehind);
        WaitForSingleObject(process, kEndedCopyWaitMs);
        initLogging();
        LOG_WARN("Newer copy still running after " << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                                                   << " s, ended: " << toNarrow(copyPath));
        return exit_code::kItemsLeftBehind;
    }
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process, &exitCode)) {
        return exit_code::kItemsLeftBehind;
    }
    return static_cast<int>(exitCode);
}

}  // namespace uninstaller
