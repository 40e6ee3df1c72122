#pragma once

// Base of our self-drawn windows. The derived class names its window class and its message map:
//
//     class Button : public windowing::WindowImpl<Button> {
//     public:
//         static constexpr const wchar_t* windowClassName = L"TalvoButton";
//         static windowing::MessageMap<Button> messageMap();
//         ...
//     };
//
// The window procedure finds the object through the pointer stored at WM_NCCREATE; messages
// the map does not handle go to DefWindowProcW. Destroying the object destroys a window that
// still exists, after detaching it so that no handler runs on a half-destroyed object.

#include "windowing/MessageMap.h"
#include "windowing/WindowClass.h"

#include <windows.h>

namespace windowing {

template <typename Derived>
class WindowImpl {
public:
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Creates the window of this object; null on failure or when it already has one.
    HWND Create(HWND parent, const RECT& rect, const wchar_t* text, DWORD style, DWORD exStyle = 0) {
        if (hwnd_ != nullptr || registerWindowClass(Derived::windowClassName, &WindowImpl::windowProc) == 0) {
            return nullptr;
        }
        return CreateWindowExW(exStyle, Derived::windowClassName, text, style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                               GetModuleHandleW(nullptr), static_cast<WindowImpl*>(this));
    }

    BOOL DestroyWindow() { return hwnd_ != nullptr ? ::DestroyWindow(hwnd_) : FALSE; }

protected:
    WindowImpl() = default;

    ~WindowImpl() {
        if (hwnd_ != nullptr) {
            const HWND window = hwnd_;
            detach(window);
            ::DestroyWindow(window);
        }
    }

    LRESULT defaultWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }

    // Called after the last message (WM_NCDESTROY), when the object has no window any more.
    void onFinalMessage(HWND) {}

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        WindowImpl* self = nullptr;
        if (message == WM_NCCREATE) {
            self = static_cast<WindowImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->hwnd_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<WindowImpl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        if (self == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }

        Derived& object = static_cast<Derived&>(*self);
        LRESULT result = 0;
        if (!Derived::messageMap().dispatch(object, message, wParam, lParam, result)) {
            result = DefWindowProcW(window, message, wParam, lParam);
        }
        if (message == WM_NCDESTROY) {
            self->detach(window);
            object.onFinalMessage(window);
        }
        return result;
    }

    void detach(HWND window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
    }

    HWND hwnd_ = nullptr;
};

}  // namespace windowing
