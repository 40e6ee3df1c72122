#pragma once

// Hover, press, focus and key handling of a control that the user activates: the button and
// the link. The control chains this map into its own and supplies, as friend members:
//   HWND parentWindow() const;  void lookChanged();  void activate();
//   static constexpr bool activatesFromKeyboard;  // Enter and Space activate, not only press
//   static constexpr bool takesFocusOnPress;
//   static constexpr bool restoresArrowOnLeave;

#include "logging/Log.h"
#include "webinstaller/MouseTracking.h"
#include "windowing/MessageMap.h"

#include <windows.h>

namespace webinstaller {

template <typename Derived>
class PressableControl {
public:
    static windowing::MessageMap<PressableControl> mixinMessageMap() {
        static constexpr windowing::MessageEntry<PressableControl> entries[] = {
            {WM_ERASEBKGND, &PressableControl::onEraseBackground},
            {WM_MOUSEMOVE, &PressableControl::onMouseMove},
            {WM_MOUSEHOVER, &PressableControl::onMouseHover},
            {WM_MOUSELEAVE, &PressableControl::onMouseLeave},
            {WM_LBUTTONDOWN, &PressableControl::onLeftButtonDown},
            {WM_LBUTTONUP, &PressableControl::onLeftButtonUp},
            {WM_SETFOCUS, &PressableControl::onSetFocus},
            {WM_KILLFOCUS, &PressableControl::onKillFocus},
            {WM_SETCURSOR, &PressableControl::onSetCursor},
            {WM_GETDLGCODE, &PressableControl::onGetDialogCode},
            {WM_KEYDOWN, &PressableControl::onKeyDown},
            {WM_KEYUP, &PressableControl::onKeyUp},
        };
        return windowing::MessageMap<PressableControl>(entries);
    }

    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }
    bool isFocused() const { return focused; }

protected:
    PressableControl() = default;

    bool hover = false;
    bool pressed = false;
    bool focused = false;
    bool handCursorSet = false;

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    static bool isPressKey(WPARAM key) {
        return key == VK_SPACE || (Derived::activatesFromKeyboard && key == VK_RETURN);
    }

    LRESULT onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) { return wParam != 0; }

    LRESULT onMouseMove(UINT, WPARAM, LPARAM, bool&) {
        if (!trackMouseHoverAndLeave(self().hwnd())) {
            LOG_ERROR("Mouse tracking failed");
        }
        return 0;
    }

    LRESULT onMouseHover(UINT, WPARAM, LPARAM, bool&) {
        hover = true;
        if (!handCursorSet) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            handCursorSet = true;
        }
        self().lookChanged();
        return 0;
    }

    LRESULT onMouseLeave(UINT, WPARAM, LPARAM, bool&) {
        hover = false;
        pressed = false;
        handCursorSet = false;
        if (Derived::restoresArrowOnLeave) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        }
        self().lookChanged();
        return 0;
    }

    LRESULT onLeftButtonDown(UINT, WPARAM, LPARAM, bool&) {
        if (Derived::takesFocusOnPress) {
            SetFocus(self().hwnd());
        }
        pressed = true;
        self().lookChanged();
        return 0;
    }

    LRESULT onLeftButtonUp(UINT, WPARAM, LPARAM, bool&) {
        pressed = false;
        self().lookChanged();
        self().activate();
        return 0;
    }

    LRESULT onSetFocus(UINT, WPARAM, LPARAM, bool&) {
        focused = true;
        self().lookChanged();
        return 0;
    }

    LRESULT onKillFocus(UINT, WPARAM, LPARAM, bool&) {
        focused = false;
        self().lookChanged();
        return 0;
    }

    // The cursor chosen on hover stays.
    LRESULT onSetCursor(UINT, WPARAM, LPARAM, bool&) { return TRUE; }

    // Tab, Enter and Escape reach the control instead of the dialog manager.
    LRESULT onGetDialogCode(UINT, WPARAM, LPARAM, bool&) { return DLGC_WANTALLKEYS; }

    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool&) {
        if (isPressKey(key)) {
            pressed = true;
            self().lookChanged();
        } else if (key == VK_SHIFT) {
            PostMessageW(self().parentWindow(), WM_KEYDOWN, VK_SHIFT, 0);
        }
        return 0;
    }

    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&) {
        if (key == VK_TAB) {
            // The dialog decides which control is next.
            SetFocus(self().parentWindow());
        } else if (isPressKey(key)) {
            if (pressed) {
                pressed = false;
                self().lookChanged();
                if (Derived::activatesFromKeyboard) {
                    self().activate();
                }
            }
        } else if (key == VK_SHIFT || key == VK_ESCAPE) {
            PostMessageW(self().parentWindow(), WM_KEYUP, key, 0);
        }
        return 0;
    }
};

}  // namespace webinstaller
