#include "dialogs/KeyForwarding.h"

namespace {

constexpr wchar_t originalProcedureProperty[] = L"TalvoKeyForwardingProcedure";

bool isForwardedKey(WPARAM key) { return key == VK_TAB || key == VK_ESCAPE || key == VK_SPACE; }

LRESULT CALLBACK forwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, originalProcedureProperty));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYUP:
        if (isForwardedKey(wParam)) {
            PostMessageW(GetParent(window), WM_KEYUP, wParam, 0);
        }
        break;
    case WM_NCDESTROY:
        // The window's own procedure sees its last message as if nothing had been in between.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, originalProcedureProperty);
        break;
    default:
        break;
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace

bool forwardKeysToParent(HWND control) {
    if (control == nullptr || GetPropW(control, originalProcedureProperty) != nullptr) {
        return false;
    }
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (original == nullptr || !SetPropW(control, originalProcedureProperty, reinterpret_cast<HANDLE>(original))) {
        return false;
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&forwardingProcedure));
    return true;
}
