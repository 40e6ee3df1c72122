#include "localization/ResourceText.h"

std::optional<std::string> readResourceBytes(HMODULE module, int id, const wchar_t* type) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) {
        return std::nullopt;
    }
    // A loaded resource belongs to its module; there is nothing to free.
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr) {
        return std::nullopt;
    }
    const void* data = LockResource(loaded);
    const DWORD size = SizeofResource(module, resource);
    if (data == nullptr || size == 0) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(data), size);
}

std::wstring readResourceString(HMODULE module, UINT id) {
    // With a zero buffer size the call hands out a read-only pointer into the resource itself.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) {
        return std::wstring();
    }
    return std::wstring(text, static_cast<size_t>(length));
}
