#include "common/PathUtils.h"

#include "common/ScopeExit.h"

#include <windows.h>
#include <shlobj.h>

#include <array>
#include <vector>

namespace {

constexpr DWORD kPathBufferUnits = MAX_PATH;
// The longest path the system takes ("\\?\" form), with room for its NUL.
constexpr size_t kLongestPathUnits = 32768;

std::wstring textUpToNul(const wchar_t* buffer) { return std::wstring(buffer); }

const std::vector<std::wstring>& unsafePathFragments() {
    static const std::vector<std::wstring> fragments{L"..", L"<", L">", L"\"", L"/", L"|", L"?", L"*"};
    return fragments;
}

}  // namespace

std::wstring getModulePath() {
    // The manifest declares long paths, so the path may be far beyond MAX_PATH.
    std::wstring buffer(kPathBufferUnits, L'\0');
    while (buffer.size() <= kLongestPathUnits) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A path that did not fit comes back cut to the buffer's size.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::wstring getTempPath() {
    std::array<wchar_t, kPathBufferUnits + 1> buffer{};
    const DWORD length = GetTempPathW(kPathBufferUnits, buffer.data());
    // A longer path gives its needed size and no text: the program then has no temporary folder.
    if (length == 0 || length >= kPathBufferUnits) {
        return {};
    }
    return textUpToNul(buffer.data());
}

std::wstring getSpecialFolderPath(int csidl) {
    PIDLIST_ABSOLUTE itemList = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, csidl, &itemList) != S_OK) {
        return {};
    }
    auto freeItemList = common::scopeExit([itemList] { CoTaskMemFree(itemList); });
    std::array<wchar_t, kPathBufferUnits> buffer{};
    if (!SHGetPathFromIDListW(itemList, buffer.data())) {
        return {};
    }
    return textUpToNul(buffer.data());
}

std::wstring getParentPath(const std::wstring& path) {
    const size_t position = path.rfind(L'\\');
    return position == std::wstring::npos ? std::wstring() : path.substr(0, position);
}

std::wstring getFileName(const std::wstring& path) {
    const size_t position = path.rfind(L'\\');
    return position == std::wstring::npos ? std::wstring() : path.substr(position + 1);
}

std::wstring trimTrailingBackslash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

std::wstring ensureTrailingBackslash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') {
        return path;
    }
    return path + L'\\';
}

bool isSafePath(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    for (const auto& fragment : unsafePathFragments()) {
        if (path.find(fragment) != std::wstring::npos) {
            return false;
        }
    }
    return true;
}

std::wstring toExtendedLengthPath(const std::wstring& path) {
    const std::wstring extendedPrefix = L"\\\\?\\";
    if (path.rfind(extendedPrefix, 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) {
        return path;
    }
    if (path.rfind(L"\\\\", 0) == 0) {
        return extendedPrefix + L"UNC\\" + path.substr(2);
    }
    const wchar_t letter = path.empty() ? L'\0' : static_cast<wchar_t>(path[0] | 0x20);
    const bool hasDrive = path.size() >= 3 && letter >= L'a' && letter <= L'z' && path[1] == L':' && path[2] == L'\\';
    return hasDrive ? extendedPrefix + path : path;
}

std::wstring withoutExtendedLengthPrefix(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\\\" + path.substr(8);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}
