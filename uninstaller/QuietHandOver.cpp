#include "uninstaller/QuietHandOver.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/ExitCodes.h"
#include "uninstaller/HiddenCommand.h"
#include "uninstaller/InitLogging.h"
#include "uninstaller/SelfRemoval.h"

#include <windows.h>
#include <shlobj.h>

#include <array>

namespace uninstaller {

namespace {

constexpr DWORD kEndedCopyWaitMs = 10000;

std::optional<BY_HANDLE_FILE_INFORMATION> fileIdentity(const std::wstring& path) {
    common::UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return info;
}

bool isSameIdentity(const BY_HANDLE_FILE_INFORMATION& first, const BY_HANDLE_FILE_INFORMATION& second) {
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// The file in `folder` whose name starts with `namePrefix` and whose identity is `identity`.
std::wstring findByIdentity(const std::wstring& folder, const std::wstring& namePrefix,
                            const BY_HANDLE_FILE_INFORMATION& identity) {
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find(FindFirstFileW((folder + L"\\" + namePrefix + L"*").c_str(), &entry));
    if (!find) {
        return {};
    }
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            continue;
        }
        const std::wstring candidate = folder + L"\\" + entry.cFileName;
        const std::optional<BY_HANDLE_FILE_INFORMATION> candidateIdentity = fileIdentity(candidate);
        if (candidateIdentity && isSameIdentity(*candidateIdentity, identity)) {
            return candidate;
        }
    } while (FindNextFileW(find.get(), &entry));
    return {};
}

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

OwnFileAfterHandOver OwnFileAfterHandOver::record() {
    OwnFileAfterHandOver own;
    own.path_ = getModulePath();
    own.identity_ = fileIdentity(own.path_);
    return own;
}

void OwnFileAfterHandOver::removeIfMovedAside() const {
    if (!identity_) {
        return;
    }
    const std::optional<BY_HANDLE_FILE_INFORMATION> stillThere = fileIdentity(path_);
    if (stillThere && isSameIdentity(*stillThere, *identity_)) {
        return;
    }
    const std::wstring temporaryFolder = trimTrailingBackslash(getTempPath());
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    if (temporaryFolder.empty() || systemFolder.empty()) {
        return;
    }
    const std::wstring movedAside = findByIdentity(temporaryFolder, getFileName(path_), *identity_);
    if (movedAside.empty()) {
        return;
    }
    // The deleting command only ever reads a plain temporary name.
    std::array<wchar_t, MAX_PATH> temporaryName{};
    if (GetTempFileNameW(temporaryFolder.c_str(), L"TVO", 0, temporaryName.data()) == 0) {
        return;
    }
    if (!MoveFileExW(movedAside.c_str(), temporaryName.data(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporaryName.data());
        return;
    }
    runHiddenCommand(buildSelfRemovalCommand(systemFolder, getFileName(temporaryName.data())),
                     ensureTrailingBackslash(temporaryFolder));
}

}  // namespace uninstaller
