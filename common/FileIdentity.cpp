#include "common/FileIdentity.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"

#include <algorithm>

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

std::vector<FileIdentity> identitiesOfPaths(const std::vector<std::wstring>& paths) {
    std::vector<FileIdentity> identities;
    for (const std::wstring& path : paths) {
        if (const std::optional<FileIdentity> identity = path.empty() ? std::nullopt : identityOfPath(path)) {
            identities.push_back(*identity);
        }
    }
    return identities;
}

bool isBelowAnyFolder(const std::wstring& path, const std::vector<FileIdentity>& folders) {
    if (folders.empty()) {
        return false;
    }
    // Opened in the "\\?\" form, so that a long path is no limit.
    const std::wstring plain = withoutExtendedLengthPrefix(path);
    for (size_t end = plain.rfind(L'\\'); end != std::wstring::npos && end > 0; end = plain.rfind(L'\\', end - 1)) {
        const std::wstring above = plain.substr(0, end);
        if (above.find(L'\\') == std::wstring::npos) {
            return false;
        }
        const std::optional<FileIdentity> identity = identityOfPath(toExtendedLengthPath(above));
        if (identity && std::find(folders.begin(), folders.end(), *identity) != folders.end()) {
            return true;
        }
    }
    return false;
}
