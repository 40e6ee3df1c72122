#pragma once

// Hover, press, focus and key handling of a control that the user activates: the button and
// the link. A press belongs to the control it began on: the mouse is captured until the
// release, which activates only inside the control; losing the focus or the capture, or the
// system's cancel of modes, ends a press without activating. A key acts on its release only
// when its press came to this control too. The control chains this map into its own and
// supplies, as friend members:
//   HWND parentWindow() const;  void lookChanged();  void activate();
//   static constexpr bool activatesFromKeyboard;  // Enter and Space activate, not only press
//   static constexpr bool takesFocusOnPress;
//   static constexpr bool restoresArrowOnLeave;

#include "logging/Log.h"
#include "webinstaller/HeldKeys.h"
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
            {WM_CAPTURECHANGED, &PressableControl::onCaptureChanged},
            {WM_CANCELMODE, &PressableControl::onCancelMode},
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
    // Drawn pressed: a press is held, and for the mouse the pointer is over the control.
    bool isPressed() const { return pressed; }
    bool isFocused() const { return focused; }

protected:
    PressableControl() = default;

    enum class PressSource { None, Mouse, Keyboard };

    bool hover = false;
    bool pressed = false;
    bool focused = false;
    bool handCursorSet = false;
    PressSource pressSource = PressSource::None;
    HeldKeys heldKeys;

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    static bool isPressKey(WPARAM key) {
        return key == VK_SPACE || (Derived::activatesFromKeyboard && key == VK_RETURN);
    }

    LRESULT onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) { return wParam != 0; }

    bool isInside(LPARAM clientPoint) {
        RECT client{};
        GetClientRect(self().hwnd(), &client);
        const POINT point{static_cast<short>(LOWORD(clientPoint)), static_cast<short>(HIWORD(clientPoint))};
        return PtInRect(&client, point) != FALSE;
    }

    void showPressed(bool shown) {
        if (pressed != shown) {
            pressed = shown;
            self().lookChanged();
        }
    }

    // Forgets a press without activating; the capture goes back if this press held it.
    void endPress() {
        const bool heldCapture = pressSource == PressSource::Mouse;
        pressSource = PressSource::None;
        showPressed(false);
        if (heldCapture && GetCapture() == self().hwnd()) {
            ReleaseCapture();
        }
    }

    LRESULT onMouseMove(UINT, WPARAM, LPARAM position, bool&) {
        if (!trackMouseHoverAndLeave(self().hwnd())) {
            LOG_ERROR("Mouse tracking failed");
        }
        // While the button is held, the control looks pressed only with the pointer over it.
        if (pressSource == PressSource::Mouse) {
            showPressed(isInside(position));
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
        // A held press goes on: coming back before the release still activates.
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
        pressSource = PressSource::Mouse;
        SetCapture(self().hwnd());
        showPressed(true);
        return 0;
    }

    // Only a release of a press that began here, with the pointer still inside, activates:
    // a press elsewhere, or one the user slid away from, does nothing.
    LRESULT onLeftButtonUp(UINT, WPARAM, LPARAM position, bool&) {
        const bool activates = pressSource == PressSource::Mouse && isInside(position);
        if (pressSource == PressSource::Mouse) {
            endPress();
        }
        if (activates) {
            self().activate();
        }
        return 0;
    }

    // Another window took the mouse (a menu, a drag, a message box): the press is over.
    LRESULT onCaptureChanged(UINT, WPARAM, LPARAM newCapture, bool&) {
        if (pressSource == PressSource::Mouse && reinterpret_cast<HWND>(newCapture) != self().hwnd()) {
            pressSource = PressSource::None;
            showPressed(false);
        }
        return 0;
    }

    LRESULT onCancelMode(UINT, WPARAM, LPARAM, bool&) {
        endPress();
        return 0;
    }

    LRESULT onSetFocus(UINT, WPARAM, LPARAM, bool&) {
        focused = true;
        self().lookChanged();
        return 0;
    }

    LRESULT onKillFocus(UINT, WPARAM, LPARAM, bool&) {
        focused = false;
        // A key held down when Tab or a click moved the focus on no longer presses anything.
        endPress();
        heldKeys.forget();
        self().lookChanged();
        return 0;
    }

    // The cursor chosen on hover stays.
    LRESULT onSetCursor(UINT, WPARAM, LPARAM, bool&) { return TRUE; }

    // Tab, Enter and Escape reach the control instead of the dialog manager.
    LRESULT onGetDialogCode(UINT, WPARAM, LPARAM, bool&) { return DLGC_WANTALLKEYS; }

    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool&) {
        heldKeys.pressed(key);
        if (isPressKey(key)) {
            // A mouse press in progress keeps its own ending.
            if (pressSource == PressSource::None) {
                pressSource = PressSource::Keyboard;
                showPressed(true);
            }
        } else if (key == VK_SHIFT) {
            PostMessageW(self().parentWindow(), WM_KEYDOWN, VK_SHIFT, 0);
        }
        return 0;
    }

    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&) {
        if (!heldKeys.released(key)) {
            return 0;
        }
        if (key == VK_TAB) {
            // The dialog decides which control is next.
            SetFocus(self().parentWindow());
        } else if (isPressKey(key)) {
            if (pressSource == PressSource::Keyboard) {
                pressSource = PressSource::None;
                showPressed(false);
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
