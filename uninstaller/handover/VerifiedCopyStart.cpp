#include "uninstaller/handover/VerifiedCopyStart.h"

#include <vector>

namespace {

std::string errorText(const char* what, DWORD error) { return std::string(what) + ", error " + std::to_string(error); }

std::wstring processImagePath(HANDLE process) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (QueryFullProcessImageNameW(process, 0, buffer.data(), &length)) {
            return std::wstring(buffer.data(), length);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool isSameFile(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION firstInfo{};
    BY_HANDLE_FILE_INFORMATION secondInfo{};
    return GetFileInformationByHandle(first, &firstInfo) && GetFileInformationByHandle(second, &secondInfo) &&
           firstInfo.dwVolumeSerialNumber == secondInfo.dwVolumeSerialNumber &&
           firstInfo.nFileIndexHigh == secondInfo.nFileIndexHigh && firstInfo.nFileIndexLow == secondInfo.nFileIndexLow;
}

SuspendedCopy createSuspendedCopy(HANDLE verifiedFile, const std::wstring& path, const std::wstring& rawCommandLine,
                                  const std::wstring& workingFolder) {
    SuspendedCopy copy;
    // wWinMain hands the copy everything after the quoted program path and the blank, which
    // is our own text.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!rawCommandLine.empty()) {
        commandLine += L" " + rawCommandLine;
    }
    std::vector<wchar_t> writableCommand(commandLine.begin(), commandLine.end());
    writableCommand.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // The application name is given, so no search and no association is involved; the file
    // cannot change while `verifiedFile` is held without write or delete sharing.
    if (!CreateProcessW(path.c_str(), writableCommand.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        copy.failure = errorText("cannot be started", GetLastError());
        return copy;
    }
    copy.process.reset(started.hProcess);
    copy.thread.reset(started.hThread);
    // A folder above the file can still be renamed, and the path then leads elsewhere: the
    // image the process was made from must be the file that was checked.
    const std::wstring imagePath = processImagePath(copy.process.get());
    common::UniqueHandle image(imagePath.empty() ? INVALID_HANDLE_VALUE
                                                 : CreateFileW(imagePath.c_str(), FILE_READ_ATTRIBUTES,
                                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                               nullptr, OPEN_EXISTING, 0, nullptr));
    if (!image || !isSameFile(image.get(), verifiedFile)) {
        TerminateProcess(copy.process.get(), ERROR_INSTALL_FAILURE);
        WaitForSingleObject(copy.process.get(), 10000);
        copy.process.reset();
        copy.thread.reset();
        copy.failure = "the file started is not the file checked";
    }
    return copy;
}
