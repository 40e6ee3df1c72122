/*
 * Reads a window's text and writes it only when the wanted name differs.
 */
#include "webinstaller/AccessibleName.h"

std::wstring accessibleNameOf(HWND window) {
    // The length leaves out the terminator, hence the extra character; the resize then drops it.
    std::wstring name(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    name.resize(static_cast<size_t>(GetWindowTextW(window, name.data(), static_cast<int>(name.size()))));
    return name;
}

bool setAccessibleName(HWND window, const std::wstring& name) {
    if (window == nullptr || accessibleNameOf(window) == name) {
        return false;
    }
    return SetWindowTextW(window, name.c_str()) != FALSE;
}
