/*
 * Records the files a run must leave in place, by identity and size, along with the identities of
 * the folders above them. Adding a file fills both lists; the queries compare against them and
 * take a path whose identity cannot be read as no match. The set for a run is built anew at each
 * call, so it follows whether the handing-over program is still running.
 */
#include "uninstaller/removal/KeptFiles.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "uninstaller/removal/HandingOverProgram.h"
#include "uninstaller/product/ProductFolders.h"
#include "uninstaller/run/InitLogging.h"

#include <algorithm>
#include <optional>

void KeptFiles::add(const std::wstring& path) {
    const std::wstring plain = withoutExtendedLengthPrefix(path);
    // Asking only for attributes and sharing all access lets a file that is running or being
    // written to be opened.
    common::UniqueHandle file(CreateFileW(toExtendedLengthPath(plain).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.get(), &information)) {
        return;
    }
    const std::optional<FileIdentity> identity = identityOfHandle(file.get());
    if (!identity) {
        return;
    }
    // Reached only once size and identity are both known, so no half-filled entry is stored.
    files_.push_back({*identity, (static_cast<ULONGLONG>(information.nFileSizeHigh) << 32) | information.nFileSizeLow});
    // A drive ("C:") is never looked at: its identity is that of its current folder.
    for (std::wstring folder = getParentPath(plain); folder.find(L'\\') != std::wstring::npos;
         folder = getParentPath(folder)) {
        // For C:\A\B\x.exe this takes C:\A\B, then C:\A. A folder whose identity cannot be read is
        // skipped and the walk goes on upwards.
        if (const std::optional<FileIdentity> above = identityOfPath(toExtendedLengthPath(folder))) {
            foldersOnTheWay_.push_back(*above);
        }
    }
}

bool KeptFiles::holds(const std::wstring& path, ULONGLONG size) const {
    if (std::none_of(files_.begin(), files_.end(), [size](const Kept& kept) { return kept.size == size; })) {
        return false;
    }
    // An equal size proves nothing, since two different files may both hold 4096 bytes; the
    // identity decides.
    const std::optional<FileIdentity> identity = identityOfPath(toExtendedLengthPath(path));
    return identity && std::any_of(files_.begin(), files_.end(),
                                   [&identity](const Kept& kept) { return kept.identity == *identity; });
}

bool KeptFiles::holdsPath(const std::wstring& path) const {
    const std::optional<FileIdentity> identity =
        files_.empty() ? std::nullopt : identityOfPath(toExtendedLengthPath(withoutExtendedLengthPrefix(path)));
    return identity && std::any_of(files_.begin(), files_.end(),
                                   [&identity](const Kept& kept) { return kept.identity == *identity; });
}

bool KeptFiles::leadsToOne(const std::wstring& folder) const {
    if (foldersOnTheWay_.empty()) {
        return false;
    }
    const std::optional<FileIdentity> identity = identityOfPath(toExtendedLengthPath(folder));
    return identity && std::find(foldersOnTheWay_.begin(), foldersOnTheWay_.end(), *identity) != foldersOnTheWay_.end();
}

namespace uninstaller {

KeptFiles keptFilesOfThisRun() {
    KeptFiles kept;
    kept.add(getModulePath());
    // Once that program has ended its file is no longer kept, so it counts as left behind if it is
    // still there.
    if (isHandingOverProgramRunning()) {
        kept.add(handingOverProgram().imagePath);
    }
    const std::wstring log = getLogFilePath();
    if (!log.empty()) {
        kept.add(log);
    }
    return kept;
}

bool isInsideProductFolder(const profiles::UserProfile& profile, const std::wstring& path) {
    return isBelowAnyFolder(path, identitiesOfPaths(getProductFolders(profile)));
}

}  // namespace uninstaller
