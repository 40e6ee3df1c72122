#include "uninstaller/profiles/RegistryText.h"

#include "common/ScopedHandles.h"

#include <vector>

namespace profiles {

std::optional<std::wstring> readTextValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                          bool* expandable) {
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes);
    // The value may grow between the two calls: ask again with the size the last call gave.
    for (int attempt = 0; attempt < 3 && status == ERROR_SUCCESS; ++attempt) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return std::nullopt;
        }
        // One more unit, so that a value stored without its NUL still ends in one.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD bufferBytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bufferBytes);
        if (status == ERROR_SUCCESS) {
            if (type != REG_SZ && type != REG_EXPAND_SZ) {
                return std::nullopt;
            }
            if (expandable != nullptr) {
                *expandable = type == REG_EXPAND_SZ;
            }
            return std::wstring(buffer.data());
        }
        if (status == ERROR_MORE_DATA) {
            bytes = bufferBytes;
            status = ERROR_SUCCESS;
        }
    }
    return std::nullopt;
}

}  // namespace profiles
