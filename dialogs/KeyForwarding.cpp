#include "dialogs/KeyForwarding.h"

namespace {

constexpr wchar_t originalProcedureProperty[] = L"TalvoKeyForwardingProcedure";
// The forwarded keys whose press the control received, one bit each.
constexpr wchar_t heldKeysProperty[] = L"TalvoKeyForwardingHeldKeys";

// The bit of a forwarded key; 0 for any other.
UINT_PTR forwardedKeyBit(WPARAM key) {
    switch (key) {
    case VK_TAB:
        return 1;
    case VK_ESCAPE:
        return 2;
    case VK_SPACE:
        return 4;
    default:
        return 0;
    }
}

UINT_PTR heldKeys(HWND window) { return reinterpret_cast<UINT_PTR>(GetPropW(window, heldKeysProperty)); }

void setHeldKeys(HWND window, UINT_PTR keys) {
    if (keys == 0) {
        RemovePropW(window, heldKeysProperty);
    } else {
        SetPropW(window, heldKeysProperty, reinterpret_cast<HANDLE>(keys));
    }
}

LRESULT CALLBACK forwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, originalProcedureProperty));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        setHeldKeys(window, heldKeys(window) | forwardedKeyBit(wParam));
        break;
    case WM_KEYUP:
        // Only a release whose press came here too: a lone release (after Alt+Tab) means nothing.
        if (const UINT_PTR bit = forwardedKeyBit(wParam); (heldKeys(window) & bit) != 0) {
            setHeldKeys(window, heldKeys(window) & ~bit);
            PostMessageW(GetParent(window), WM_KEYUP, wParam, 0);
        }
        break;
    case WM_KILLFOCUS:
        setHeldKeys(window, 0);
        break;
    case WM_NCDESTROY:
        // The window's own procedure sees its last message as if nothing had been in between.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, originalProcedureProperty);
        RemovePropW(window, heldKeysProperty);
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
