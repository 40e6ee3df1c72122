#include "uninstaller/SelfRemoval.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/HiddenCommand.h"

#include <windows.h>
#include <shlobj.h>
#include <strsafe.h>

#include <array>

namespace {

// Two passes, each waiting a second for the program to end before it tries rmdir without /s,
// which removes the folder only when it is empty. timeout is named by its full path, since
// cmd.exe looks for bare names in its current folder first.
const wchar_t* const kRemovalCommandTemplate =
    L"\"%s\\cmd.exe\" /c for /L %%i in (1,1,2) do (\"%s\\timeout.exe\" /NOBREAK /T 1 > nul & rmdir \"%s\" /q)";
constexpr size_t kCommandBufferBytes = 780;

}  // namespace

std::wstring buildFolderRemovalCommand(const std::wstring& systemFolder, const std::wstring& folderName) {
    if (systemFolder.empty() || folderName.empty() || folderName.find_first_of(L"%!") != std::wstring::npos) {
        return {};
    }
    std::array<wchar_t, kCommandBufferBytes / sizeof(wchar_t)> buffer{};
    if (FAILED(StringCbPrintfW(buffer.data(), kCommandBufferBytes, kRemovalCommandTemplate, systemFolder.c_str(),
                               systemFolder.c_str(), folderName.c_str()))) {
        return {};
    }
    return std::wstring(buffer.data());
}

void removeOwnFolder(const CommandLine& /*commandLine*/) {
    LOG_DEBUG("");
    const std::wstring systemFolder = getSpecialFolderPath(CSIDL_SYSTEM);
    const std::wstring own = getModulePath();
    const std::wstring folder = getParentPath(own);
    const std::wstring parent = getParentPath(folder);
    const std::wstring folderName = getFileName(folder);

    std::array<wchar_t, MAX_PATH> temporaryName{};
    GetTempFileNameW(getTempPath().c_str(), L"TVO", 0, temporaryName.data());
    MoveFileExW(own.c_str(), temporaryName.data(), MOVEFILE_REPLACE_EXISTING);

    // The command names the folder relative to its parent, so that '%', '&' or '!' higher up
    // the path never reach cmd.exe's parser.
    const std::wstring command = buildFolderRemovalCommand(systemFolder, folderName);
    if (command.empty() || parent.empty()) {
        LOG_DEBUG("Own folder left in place");
        return;
    }
    runHiddenCommand(command, ensureTrailingBackslash(parent));
}
