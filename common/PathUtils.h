#pragma once

// Path pieces and well-known folders. Backslash is the only separator; failing system
// calls give an empty text.

#include <string>

std::wstring getModulePath();
std::wstring getTempPath();
std::wstring getSpecialFolderPath(int csidl);

std::wstring getParentPath(const std::wstring& path);
std::wstring getFileName(const std::wstring& path);
std::wstring trimTrailingBackslash(const std::wstring& path);
std::wstring ensureTrailingBackslash(const std::wstring& path);

// False for an empty path or one holding "..", "<", ">", '"', "/", "|", "?" or "*".
bool isSafePath(const std::wstring& path);

// The "\\?\" form of a full path ("\\?\UNC\" for a network path), which Windows passes on
// without normalising: trailing dots and spaces, device names such as CON or nul, and lengths
// beyond 260 characters stay as they are. A relative path, or one already in that form, is
// returned unchanged.
std::wstring toExtendedLengthPath(const std::wstring& path);
std::wstring withoutExtendedLengthPrefix(const std::wstring& path);
