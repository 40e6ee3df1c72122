#pragma once

// What both dialogs share: the back-buffered paint on a black background, the caption turned
// into client area (with a painted caption strip, or dragging everywhere without one), the
// repaint on activation and the focus cycle. The dialog chains this map into its own and
// supplies, as friend members:
//   void paintContent(Gdiplus::Graphics& graphics, const RECT& client);
//   void closeFromCaption();  // the caption strip's close part was clicked
//   void applyLook();         // give the controls the colours of `look`
// and calls followSystemLook() once its controls exist.

#include "dialogs/BackBuffer.h"
#include "dialogs/CaptionBar.h"
#include "dialogs/FocusCycle.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/DialogLook.h"
#include "webinstaller/FramelessCaption.h"
#include "windowing/MessageMap.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>

template <typename Derived>
class DialogFrame {
public:
    static windowing::MessageMap<DialogFrame> mixinMessageMap() {
        static constexpr windowing::MessageEntry<DialogFrame> entries[] = {
            {WM_PAINT, &DialogFrame::onPaint},
            {WM_ERASEBKGND, &DialogFrame::onEraseBackground},
            {WM_NCCALCSIZE, &DialogFrame::onNcCalcSize},
            {WM_NCHITTEST, &DialogFrame::onNcHitTest},
            {WM_ACTIVATE, &DialogFrame::onActivate},
            {WM_NCACTIVATE, &DialogFrame::onNcActivate},
            {WM_SETFOCUS, &DialogFrame::onSetFocus},
            {WM_MOUSEMOVE, &DialogFrame::onMouseMove},
            {WM_NCMOUSEMOVE, &DialogFrame::onNcMouseMove},
            {WM_NCLBUTTONDOWN, &DialogFrame::onNcLeftButtonDown},
            {WM_NCLBUTTONUP, &DialogFrame::onNcLeftButtonUp},
            {WM_NCMOUSELEAVE, &DialogFrame::onNcMouseLeave},
            {WM_SETTINGCHANGE, &DialogFrame::onSystemLookChanged},
            {WM_THEMECHANGED, &DialogFrame::onSystemLookChanged},
            {WM_SYSCOLORCHANGE, &DialogFrame::onSystemLookChanged},
        };
        return windowing::MessageMap<DialogFrame>(entries);
    }

    const CaptionBar* caption() const { return captionBar.get(); }

protected:
    DialogFrame() = default;

    // Null when the dialog paints no caption strip: then the whole window drags.
    std::unique_ptr<CaptionBar> captionBar;
    FocusCycle focusCycle;
    webinstaller::DialogLook look = webinstaller::standardDialogLook();

    // Takes the look the system asks for now (High Contrast or not) and repaints everything.
    void followSystemLook() {
        look = webinstaller::currentDialogLook();
        if (captionBar) {
            captionBar->setColors(look.caption);
        }
        self().applyLook();
        RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    HWND window() { return self().hwnd(); }

    void invalidateCaption() {
        if (captionBar) {
            captionBar->invalidate();
        } else {
            InvalidateRect(window(), nullptr, TRUE);
        }
    }

    POINT toClient(LPARAM screenPoint) {
        POINT point{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
        ScreenToClient(window(), &point);
        return point;
    }

    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&) {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window(), &paint);
        if (dc != nullptr) {
            RECT client{};
            GetClientRect(window(), &client);
            {
                Gdiplus::Graphics graphics(&backBuffer.forClient(client));
                graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
                Gdiplus::SolidBrush background{Gdiplus::Color(look.background)};
                graphics.FillRectangle(&background, 0, 0, client.right, client.bottom);
                self().paintContent(graphics, client);
                if (captionBar) {
                    captionBar->paint(graphics);
                }
                graphics.Flush();
            }
            backBuffer.present(dc);
        }
        EndPaint(window(), &paint);
        return 0;
    }

    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, bool&) { return 1; }

    LRESULT onNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
        return extendClientOverCaption(window(), static_cast<BOOL>(wParam),
                                       reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
    }

    LRESULT onNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
        if (!captionBar) {
            return HTCAPTION;
        }
        const LRESULT result = DefWindowProcW(window(), message, wParam, lParam);
        if (result == HTNOWHERE) {
            return result;
        }
        // The painted strip drags the window; below it everything is client area.
        return toClient(lParam).y < captionBar->getHeight() ? HTCAPTION : HTCLIENT;
    }

    LRESULT onActivate(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
        invalidateCaption();
        DefWindowProcW(window(), message, wParam, lParam);
        return 0;
    }

    LRESULT onNcActivate(UINT message, WPARAM wParam, LPARAM, bool&) {
        if (captionBar) {
            captionBar->setActive(wParam != 0);
        }
        invalidateCaption();
        return DefWindowProcW(window(), message, wParam, 0);
    }

    LRESULT onSetFocus(UINT, WPARAM lostFocus, LPARAM, bool&) {
        focusCycle.onDialogFocused(reinterpret_cast<HWND>(lostFocus));
        return 0;
    }

    LRESULT onMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
        if (captionBar && captionBar->getHotPart() != CaptionBar::NoPart) {
            captionBar->setPressed(false);
            captionBar->setHotPart(CaptionBar::NoPart);
            captionBar->invalidate();
        }
        handled = false;
        return 0;
    }

    LRESULT onNcMouseMove(UINT, WPARAM, LPARAM lParam, bool& handled) {
        if (captionBar) {
            TRACKMOUSEEVENT tracking{};
            tracking.cbSize = sizeof(tracking);
            tracking.dwFlags = TME_NONCLIENT | TME_LEAVE;
            tracking.hwndTrack = window();
            TrackMouseEvent(&tracking);
            captionBar->hitTest(toClient(lParam));
        }
        handled = false;
        return 0;
    }

    LRESULT onNcLeftButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
        if (captionBar && captionBar->getHotPart() != CaptionBar::NoPart) {
            captionBar->setPressed(true);
            captionBar->invalidate();
        } else {
            // Starts dragging the window.
            handled = false;
        }
        return 0;
    }

    LRESULT onNcLeftButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
        if (!captionBar) {
            handled = false;
            return 0;
        }
        const int part = captionBar->activePart();
        captionBar->setPressed(false);
        captionBar->invalidate();
        if (part == CaptionBar::NoPart) {
            handled = false;
        } else if (part == CaptionBar::ClosePart) {
            self().closeFromCaption();
        }
        return 0;
    }

    LRESULT onNcMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
        if (!captionBar) {
            handled = false;
            return 0;
        }
        captionBar->setPressed(false);
        captionBar->setHotPart(CaptionBar::NoPart);
        captionBar->invalidate();
        return 0;
    }

    // Sent when High Contrast or the system colours change; the default processing still runs.
    LRESULT onSystemLookChanged(UINT, WPARAM, LPARAM, bool& handled) {
        if (webinstaller::currentDialogLook() != look) {
            followSystemLook();
        }
        handled = false;
        return 0;
    }

    BackBuffer backBuffer;
};
