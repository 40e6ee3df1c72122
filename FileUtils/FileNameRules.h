#pragma once

// Small rules on path and name text that the file operations share.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fileutils_detail {

// The path without trailing separators, which the run-time library's stat refuses on Windows;
// a drive root ("C:\") and a lone separator keep theirs.
std::wstring withoutTrailingSeparators(const std::wstring& path);

// True when the long name matches "*" + pattern, compared without case as Windows does. The
// enumeration also matches 8.3 short names ("X~1.TMP" for "x.tmpl"), which this check refuses.
bool nameMatchesPattern(const std::wstring& name, const std::wstring& pattern);

// True for a directory link, junction or any other reparse point, which a walk must move or
// list itself and never enter.
bool isReparsePoint(const std::filesystem::path& path);

// Bytes between two stream positions; 0 when either position is a failed query.
std::size_t readableByteCount(std::int64_t begin, std::int64_t end);

}  // namespace fileutils_detail
