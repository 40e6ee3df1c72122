#include "uninstaller/NewerCopyHandOver.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/HandOverRefusal.h"
#include "uninstaller/InstallationDiscovery.h"
#include "uninstaller/ProductVersion.h"
#include "uninstaller/QuietHandOver.h"
#include "uninstaller/ShellOpen.h"

#include <windows.h>
#include <shlwapi.h>

std::wstring getPreferredUninstallerPath() {
    const std::wstring own = getModulePath();
    const std::wstring candidate = joinStrings({getUpdateFolder(), getFileName(own)}, L"\\");
    // A copy is never newer than itself, and the test below keeps a started copy from
    // handing over again.
    if (PathFileExistsW(candidate.c_str()) && compareIgnoreCase(candidate, own) != 0 &&
        isVersionNewer(getFileProductVersion(candidate), getFileProductVersion(own))) {
        return candidate;
    }
    return own;
}

HandOverResult handOverToNewerCopy(const CommandLine& commandLine, int* copyExitCode) {
    const std::wstring preferred = getPreferredUninstallerPath();
    if (preferred == getModulePath()) {
        return HandOverResult::NoNewerCopy;
    }
    const std::string refusal = findHandOverRefusal(preferred, getModulePath());
    if (!refusal.empty()) {
        // Never started, but said aloud: the run goes on with this program's own flow.
        LOG_WARN("Newer copy not started (" << refusal << "): " << toNarrow(preferred));
        return HandOverResult::Refused;
    }
    if (copyExitCode != nullptr) {
        *copyExitCode = uninstaller::handOverAndWaitForExitCode(preferred, commandLine.rawCommandLine);
    } else {
        shellExecuteOpen(preferred, commandLine.rawCommandLine, L"open");
    }
    return HandOverResult::Started;
}
