#include "common/SystemLibrary.h"

#include "common/PathUtils.h"
#include "common/ScopeExit.h"

#include <shlobj.h>

namespace {

bool isAsciiLetter(wchar_t unit) { return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z'); }

bool startsWithDriveRoot(const std::wstring& path) {
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

std::wstring getSystemFolder() {
    PWSTR text = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_System, KF_FLAG_DONT_VERIFY, nullptr, &text);
    auto freeText = common::scopeExit([text] { CoTaskMemFree(text); });
    if (FAILED(hr) || text == nullptr) {
        return {};
    }
    return std::wstring(text);
}

HMODULE loadSystemLibrary(const std::wstring& fileName) {
    const std::wstring path = ensureTrailingBackslash(getSystemFolder()) + fileName;
    if (!isSafePath(path) || !startsWithDriveRoot(path)) {
        return nullptr;
    }
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
