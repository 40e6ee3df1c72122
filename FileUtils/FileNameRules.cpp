/*
 * Holds the text rules for names and paths, plus one attribute query, that listings, deletion and
 * stat calls rely on. The functions keep no state, and apart from isReparsePoint they do not touch
 * the disk.
 */
#include "FileUtils/FileNameRules.h"

#include <windows.h>

#include <cwctype>

namespace fileutils_detail {

namespace {

bool isSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

bool sameCharacterIgnoringCase(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

// '*' stands for any run of characters, '?' for exactly one.
bool matchesWildcards(const wchar_t* name, const wchar_t* pattern) {
    const wchar_t* starInPattern = nullptr;
    const wchar_t* nameAtStar = nullptr;
    while (*name != L'\0') {
        if (*pattern == L'*') {
            starInPattern = pattern++;
            nameAtStar = name;
        } else if (*pattern != L'\0' && (*pattern == L'?' || sameCharacterIgnoringCase(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (starInPattern != nullptr) {
            // On a mismatch the latest '*' takes one more character and matching restarts behind
            // it. For "a.tmp.tmp" against "*.tmp" the first ".tmp" fits but name text remains, so
            // the star grows until the second one fits.
            pattern = starInPattern + 1;
            name = ++nameAtStar;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing.
    while (*pattern == L'*') {
        ++pattern;
    }
    return *pattern == L'\0';
}

}  // namespace

std::wstring withoutTrailingSeparators(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 1 && isSeparator(path[end - 1])) {
        // "C:\\" with doubled separators shrinks to three characters and stops, since "C:" alone
        // means the drive's current folder.
        const bool isDriveRoot = end == 3 && path[1] == L':';
        if (isDriveRoot) {
            break;
        }
        --end;
    }
    return path.substr(0, end);
}

bool nameMatchesPattern(const std::wstring& name, const std::wstring& pattern) {
    return matchesWildcards(name.c_str(), (L"*" + pattern).c_str());
}

bool isReparsePoint(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::size_t readableByteCount(std::int64_t begin, std::int64_t end) {
    if (begin < 0 || end < begin) {
        return 0;
    }
    return static_cast<std::size_t>(end - begin);
}

}  // namespace fileutils_detail
