#pragma once

// Base of our modal dialogs. The derived class names its template and its message map:
//
//     class ConfirmDialog : public windowing::DialogImpl<ConfirmDialog> {
//     public:
//         enum { templateId = IDD_CONFIRM_DIALOG };
//         static windowing::MessageMap<ConfirmDialog> messageMap();
//         ...
//     };
//
// The object is attached at WM_INITDIALOG, whose lParam the handler receives as the init param
// given to DoModal. Messages the map does not handle get the dialog manager's default
// processing; a handled message's result goes back through DWLP_MSGRESULT.

#include "windowing/DialogResult.h"
#include "windowing/MessageMap.h"

#include <windows.h>

#include <atomic>

namespace windowing {

template <typename Derived>
class DialogImpl {
public:
    DialogImpl(const DialogImpl&) = delete;
    DialogImpl& operator=(const DialogImpl&) = delete;

    // Safe to read from any thread, for example to post a message to the dialog; null while
    // the dialog has no window.
    HWND hwnd() const { return hwnd_.load(); }

    // Runs the dialog of Derived::templateId from this program's resources; returns what
    // EndDialog was given, or -1 when the dialog could not be created.
    INT_PTR DoModal(HWND owner = nullptr, LPARAM initParam = 0) {
        StartData start{this, initParam};
        return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Derived::templateId), owner,
                               &DialogImpl::dialogProc, reinterpret_cast<LPARAM>(&start));
    }

    // The same for a template built in memory.
    INT_PTR DoModalIndirect(const DLGTEMPLATE* dialogTemplate, HWND owner = nullptr, LPARAM initParam = 0) {
        StartData start{this, initParam};
        return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, &DialogImpl::dialogProc,
                                       reinterpret_cast<LPARAM>(&start));
    }

    BOOL EndDialog(INT_PTR result) { return ::EndDialog(hwnd(), result); }

protected:
    DialogImpl() = default;
    ~DialogImpl() = default;

    LRESULT defaultWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd(), message, wParam, lParam);
    }

    // Called after the last message (WM_NCDESTROY), when the object has no window any more.
    void onFinalMessage(HWND) {}

private:
    struct StartData {
        DialogImpl* dialog;
        LPARAM initParam;
    };

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        DialogImpl* self = nullptr;
        if (message == WM_INITDIALOG) {
            const StartData* start = reinterpret_cast<const StartData*>(lParam);
            self = start->dialog;
            lParam = start->initParam;
            self->hwnd_ = window;
            SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<DialogImpl*>(GetWindowLongPtrW(window, DWLP_USER));
        }
        if (self == nullptr) {
            return FALSE;
        }

        Derived& object = static_cast<Derived&>(*self);
        LRESULT result = 0;
        const bool handled = Derived::messageMap().dispatch(object, message, wParam, lParam, result);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, DWLP_USER, 0);
            self->hwnd_ = nullptr;
            object.onFinalMessage(window);
        }
        if (!handled) {
            return FALSE;
        }
        return dialogProcResult(window, message, result);
    }

    std::atomic<HWND> hwnd_{nullptr};
};

}  // namespace windowing
