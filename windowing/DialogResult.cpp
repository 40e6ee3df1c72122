/*
 * Checks each handled message against a fixed list to choose how its result reaches the dialog
 * manager.
 */
#include "windowing/DialogResult.h"

namespace windowing {

namespace {

bool returnsResultDirectly(UINT message) {
    switch (message) {
    // A WM_CTLCOLOR* result is a brush handle, which a plain TRUE would lose.
    case WM_INITDIALOG:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR dialogProcResult(HWND dialog, UINT message, LRESULT result) {
    if (returnsResultDirectly(message)) {
        return static_cast<INT_PTR>(result);
    }
    // Zero is stored too, since TRUE says only that the message was handled.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace windowing
