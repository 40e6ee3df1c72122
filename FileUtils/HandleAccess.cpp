#include "FileUtils/HandleAccess.h"

#include "common/SystemLibrary.h"

#include <winternl.h>

#include <atomic>
#include <string_view>

namespace handle_access {

namespace {

using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                              PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtStatusToErrorFunction = ULONG(NTAPI*)(NTSTATUS);
using NtQueryObjectFunction = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kEntryAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr ACCESS_MASK kFolderAccess = kEntryAccess | FILE_LIST_DIRECTORY;
constexpr DWORD kListingBytes = 64 * 1024;

// FileDispositionInfoEx and its flags (Windows 10 1809), which this tool chain shows only to
// programs that require that version.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD flags;
};

// Only a relative open (RootDirectory) names an entry of a held folder; Win32 has none, so the
// native call is looked up in the system's own ntdll.
struct NativeCalls {
    common::UniqueModule ntdll{loadSystemLibrary(L"ntdll.dll")};
    NtCreateFileFunction createFile = nullptr;
    NtStatusToErrorFunction statusToError = nullptr;
    NtQueryObjectFunction queryObject = nullptr;

    NativeCalls() {
        if (ntdll) {
            queryObject = reinterpret_cast<NtQueryObjectFunction>(
                reinterpret_cast<void*>(GetProcAddress(ntdll.get(), "NtQueryObject")));
            createFile = reinterpret_cast<NtCreateFileFunction>(
                reinterpret_cast<void*>(GetProcAddress(ntdll.get(), "NtCreateFile")));
            statusToError = reinterpret_cast<NtStatusToErrorFunction>(
                reinterpret_cast<void*>(GetProcAddress(ntdll.get(), "RtlNtStatusToDosError")));
        }
    }
};

const NativeCalls& nativeCalls() {
    static const NativeCalls calls;
    return calls;
}

bool isDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

// Set once a system has shown that it lacks POSIX-semantics deletion (Wine, Windows before
// 10 1809, FAT volumes), so that each later file costs one call.
std::atomic<bool> posixDeletionUnavailable{false};

bool meansUnsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool setDeleteDisposition(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

// A read-only entry refuses the delete disposition until the attribute is gone.
bool clearReadOnly(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return false;
    }
    FILE_BASIC_INFO changed{};
    changed.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (changed.FileAttributes == 0) {
        changed.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    return SetFileInformationByHandle(handle, FileBasicInfo, &changed, sizeof(changed)) != 0;
}

// The native form of a full Win32 path, which the rename call takes as it is.
std::wstring nativePath(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\??\\UNC\\" + path.substr(8);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return L"\\??\\" + path.substr(4);
    }
    if (path.rfind(L"\\\\", 0) == 0) {
        return L"\\??\\UNC\\" + path.substr(2);
    }
    return L"\\??\\" + path;
}

}  // namespace

common::UniqueHandle openFolderByPath(const std::wstring& path, DWORD& error) {
    common::UniqueHandle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                            kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    error = folder ? ERROR_SUCCESS : GetLastError();
    return folder;
}

common::UniqueHandle openEntry(HANDLE parent, const std::wstring& name, EntryKind kind, DWORD& error) {
    const NativeCalls& calls = nativeCalls();
    if (calls.createFile == nullptr || calls.statusToError == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return {};
    }
    if (name.empty() || isDotEntry(name) || name.find(L'\\') != std::wstring::npos ||
        name.size() * sizeof(wchar_t) > 0xFFFE) {
        error = ERROR_INVALID_NAME;
        return {};
    }
    UNICODE_STRING nativeName{};
    nativeName.Buffer = const_cast<wchar_t*>(name.c_str());
    nativeName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    nativeName.MaximumLength = nativeName.Length;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof(attributes);
    attributes.RootDirectory = parent;
    attributes.ObjectName = &nativeName;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT;
    ACCESS_MASK access = kEntryAccess;
    if (kind == EntryKind::File) {
        options |= FILE_NON_DIRECTORY_FILE;
    } else if (kind == EntryKind::Folder) {
        options |= FILE_DIRECTORY_FILE;
        access = kFolderAccess;
    }
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    NTSTATUS result =
        calls.createFile(&opened, access, &attributes, &status, nullptr, 0, kShareAll, FILE_OPEN, options, nullptr, 0);
    constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
    if (result == kSharingViolation && kind != EntryKind::File) {
        // A folder that another process holds without delete sharing (its current folder, for
        // one, the program's own among them) can still be listed and emptied, though not
        // removed. A file opened this way is only looked at; it is opened again to be deleted.
        result = calls.createFile(&opened, access & ~DELETE, &attributes, &status, nullptr, 0, kShareAll, FILE_OPEN,
                                  options, nullptr, 0);
    }
    if (result < 0) {
        error = calls.statusToError(result);
        return {};
    }
    error = ERROR_SUCCESS;
    return common::UniqueHandle(opened);
}

bool listFolder(HANDLE folder, std::vector<FolderEntry>& entries, DWORD& error) {
    // The records hold 64-bit fields and must be aligned for them.
    std::vector<ULONGLONG> buffer(kListingBytes / sizeof(ULONGLONG));
    while (GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.data(), kListingBytes)) {
        const auto* bytes = reinterpret_cast<const BYTE*>(buffer.data());
        for (;;) {
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (!isDotEntry(name)) {
                entries.push_back({std::move(name), record->FileAttributes});
            }
            if (record->NextEntryOffset == 0) {
                break;
            }
            bytes += record->NextEntryOffset;
        }
    }
    error = GetLastError();
    if (error == ERROR_NO_MORE_FILES) {
        error = ERROR_SUCCESS;
    }
    return error == ERROR_SUCCESS;
}

DWORD attributesOf(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic))) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return basic.FileAttributes;
}

std::wstring finalPathOf(HANDLE handle) {
    const NativeCalls& calls = nativeCalls();
    if (calls.queryObject == nullptr) {
        return {};
    }
    // What GetFinalPathNameByHandleW reads too; that call fails under Wine for paths beyond
    // MAX_PATH, and it costs a volume lookup on Windows.
    constexpr OBJECT_INFORMATION_CLASS kObjectNameInformation = static_cast<OBJECT_INFORMATION_CLASS>(1);
    std::vector<ULONGLONG> buffer(1024);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ULONG bufferBytes = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        ULONG neededBytes = 0;
        const NTSTATUS status = calls.queryObject(handle, kObjectNameInformation, buffer.data(), bufferBytes, &neededBytes);
        if (status >= 0) {
            const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
            std::wstring path(name->Buffer, name->Length / sizeof(wchar_t));
            // Wine names files in the DOS-device space; Windows by their volume device.
            if (path.rfind(L"\\??\\", 0) == 0) {
                path.erase(0, 4);
            }
            return path;
        }
        if (neededBytes <= bufferBytes) {
            neededBytes = bufferBytes * 2;
        }
        buffer.assign(neededBytes / sizeof(ULONGLONG) + 1, 0);
    }
    return {};
}

std::wstring childPath(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

bool handleIsAt(HANDLE handle, const std::wstring& expected) {
    return sameEntryPath(finalPathOf(handle), expected);
}

bool sameEntryPath(const std::wstring& actual, const std::wstring& expected) {
    const size_t actualCut = actual.rfind(L'\\');
    const size_t expectedCut = expected.rfind(L'\\');
    if (actual.empty() || actualCut == std::wstring::npos || expectedCut == std::wstring::npos) {
        return false;
    }
    const auto same = [](std::wstring_view first, std::wstring_view second) {
        return CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                    static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
    };
    // Wine's names drop a trailing dot or space ("dir." is "dir"), so the last name is compared
    // without them; the folder part, named the same way on both sides, is compared whole.
    const auto withoutTrailingDotsAndSpaces = [](std::wstring_view name) {
        const size_t end = name.find_last_not_of(L". ");
        return end == std::wstring_view::npos ? name : name.substr(0, end + 1);
    };
    const std::wstring_view actualView(actual);
    const std::wstring_view expectedView(expected);
    return same(actualView.substr(0, actualCut), expectedView.substr(0, expectedCut)) &&
           same(withoutTrailingDotsAndSpaces(actualView.substr(actualCut + 1)),
                withoutTrailingDotsAndSpaces(expectedView.substr(expectedCut + 1)));
}

DWORD deleteThroughHandle(HANDLE handle) {
    if (!posixDeletionUnavailable.load(std::memory_order_relaxed)) {
        // The name goes at once, even while another program holds the file open.
        DispositionInfoEx disposition{kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly};
        if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &disposition, sizeof(disposition))) {
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        if (!meansUnsupported(error)) {
            return error;
        }
        posixDeletionUnavailable.store(true, std::memory_order_relaxed);
    }
    if (setDeleteDisposition(handle)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && clearReadOnly(handle) && setDeleteDisposition(handle)) {
        return ERROR_SUCCESS;
    }
    return error;
}

DWORD renameThroughHandle(HANDLE handle, const std::wstring& target, bool replaceExisting) {
    const std::wstring name = nativePath(target);
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replaceExisting ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    if (!SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        return GetLastError();
    }
    return ERROR_SUCCESS;
}

}  // namespace handle_access
