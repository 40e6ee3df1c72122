#include "common/FileIdentity.h"

#include "common/ScopedHandles.h"

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> identityOfPath(const std::wstring& path) {
    // No data access, so a running program's file or a folder opens as well as any other.
    common::UniqueHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        return std::nullopt;
    }
    return identityOfHandle(handle.get());
}

bool isSameFile(const std::wstring& first, const std::wstring& second) {
    const std::optional<FileIdentity> firstIdentity = identityOfPath(first);
    return firstIdentity && firstIdentity == identityOfPath(second);
}
