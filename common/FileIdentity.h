#pragma once

// A file or folder told by what it is (its volume and its file id), not by how it was named:
// an 8.3 name, a long-path form, another case or a link all give the same identity.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct FileIdentity {
    DWORD volumeSerial = 0;
    ULONGLONG fileIndex = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identityOfHandle(HANDLE handle);

// Opens the path (as the system resolves it) just long enough to read its identity.
std::optional<FileIdentity> identityOfPath(const std::wstring& path);

// False when either cannot be opened.
bool isSameFile(const std::wstring& first, const std::wstring& second);

// The identities of those of `paths` that can be opened.
std::vector<FileIdentity> identitiesOfPaths(const std::vector<std::wstring>& paths);

// Whether one of the folders above `path` is one of `folders`. A drive ("C:") is never looked
// at: its identity is that of its current folder.
bool isBelowAnyFolder(const std::wstring& path, const std::vector<FileIdentity>& folders);
