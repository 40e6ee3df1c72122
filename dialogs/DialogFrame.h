#pragma once

// What both dialogs share: the back-buffered paint on a black background, the caption turned
// into client area (with a painted caption strip, or dragging everywhere without one), the
// strip's repaint on activation and the focus cycle. The dialog chains this map into its own and
// supplies, as friend members:
//   void paintContent(Gdiplus::Graphics& graphics, const RECT& client);
//   void closeFromCaption();  // the caption strip's close part was clicked
//   void applyLook();         // give the controls the colours of `look`
//   void applyDpi(int dpi);   // lay everything out again at a new DPI
//   void annotate();          // tell screen readers what its controls are
// and calls followSystemLook() once its controls exist. Its WM_KEYUP handler acts only on a
// release for which keyReleaseActs() is true.
//
// What only screen readers need (COM, the accessibility DLL and the annotations) is made right
// after the first paint, so that it does not hold the window back. The focus is still placed
// when the dialog starts: placing it once the annotations exist would have the focused control
// read twice.

#include "dialogs/BackBuffer.h"
#include "dialogs/CaptionBar.h"
#include "dialogs/FocusCycle.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/DialogLook.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/FramelessCaption.h"
#include "webinstaller/HeldKeys.h"
#include "webinstaller/ReadingDirection.h"
#include "windowing/MessageMap.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>

// Posted by the first paint: the dialog prepares what screen readers need.
constexpr UINT WM_DIALOG_PREPARE_ACCESSIBILITY = WM_APP + 1;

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
            {WM_DPICHANGED, &DialogFrame::onDpiChanged},
            {WM_GETDLGCODE, &DialogFrame::onGetDialogCode},
            {WM_KEYDOWN, &DialogFrame::onKeyDown},
            {WM_KILLFOCUS, &DialogFrame::onKillFocus},
            {WM_DIALOG_PREPARE_ACCESSIBILITY, &DialogFrame::onPrepareAccessibility},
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

    // Mirrors the dialog for a right-to-left language, as Windows mirrors such windows: child
    // windows created afterwards are placed and drawn from the right. Call before creating them.
    void setReadingDirection(bool rightToLeft) {
        const LONG_PTR style = GetWindowLongPtrW(window(), GWL_EXSTYLE);
        SetWindowLongPtrW(window(), GWL_EXSTYLE,
                          rightToLeft ? (style | WS_EX_LAYOUTRTL) : (style & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL)));
    }
    bool isRightToLeft() { return isMirrored(window()); }

    // Whether the annotations exist; a rebuild (a change of scale) annotates its controls only then.
    bool accessibilityIsReady() const { return accessibilityReady; }

    // Whether the keyboard focus is on one of the dialog's controls; false while the dialog is
    // not the active window.
    bool focusIsInside() {
        const HWND focused = GetFocus();
        return focused != nullptr && IsChild(window(), focused) != FALSE;
    }

    // Whether a WM_KEYUP the dialog received should act: one a control forwarded (posted with
    // lParam 0, after the control received the press), or one whose press the dialog itself
    // received. A real release always has its transition bit set.
    bool keyReleaseActs(WPARAM key, LPARAM lParam) {
        const bool forwardedByControl = (static_cast<ULONG_PTR>(lParam) & 0x80000000u) == 0;
        return heldKeys.released(key) || forwardedByControl;
    }

    // The part of the client area the current paint composes, as the user sees it.
    const RECT& repaintArea() const { return repainting; }

    // Where a logical rectangle of the client area lies as the user sees it.
    RECT onScreen(const RECT& logical, const RECT& client) {
        if (!isRightToLeft()) {
            return logical;
        }
        const int left = mirroredLeft(logical.left, logical.right - logical.left, client.right);
        return RECT{left, logical.top, left + (logical.right - logical.left), logical.bottom};
    }

    // The part of a control's rendering that lies in the repainted area, pixel for pixel at its
    // place (a clip alone still has the whole rendering gone through); bitmaps keep their
    // orientation.
    template <typename Control>
    void drawControl(Gdiplus::Graphics& graphics, const Control& control, const RECT& client) {
        if (!control.bitmap || control.width <= 0 || control.height <= 0) {
            return;
        }
        const RECT place =
            onScreen(RECT{control.x, control.y, control.x + control.width, control.y + control.height}, client);
        RECT shown{};
        if (!IntersectRect(&shown, &place, &repainting)) {
            return;
        }
        const Gdiplus::InterpolationMode previous = graphics.GetInterpolationMode();
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.DrawImage(control.bitmap.get(),
                           Gdiplus::Rect(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top),
                           shown.left - place.left, shown.top - place.top, shown.right - shown.left,
                           shown.bottom - shown.top, Gdiplus::UnitPixel);
        graphics.SetInterpolationMode(previous);
    }

    void drawImageAt(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& logical, const RECT& client) {
        if (image != nullptr) {
            const RECT place = onScreen(logical, client);
            graphics.DrawImage(image, static_cast<INT>(place.left), static_cast<INT>(place.top),
                               static_cast<INT>(place.right - place.left), static_cast<INT>(place.bottom - place.top));
        }
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    HWND window() { return self().hwnd(); }

    // Without a strip nothing painted follows the activation itself: what shows the focus
    // repaints its own place when the focus leaves or comes back.
    void invalidateCaption() {
        if (captionBar) {
            captionBar->invalidate();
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
            // Only what was invalidated is composed and copied: a progress step repaints its
            // percentage, not the whole dialog.
            const RECT dirty = onScreen(paint.rcPaint, client);
            repainting = dirty;
            {
                Gdiplus::Graphics graphics(&backBuffer.forClient(client));
                graphics.SetClip(Gdiplus::Rect(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top));
                graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
                enableGreyscaleText(graphics);
                Gdiplus::SolidBrush background{Gdiplus::Color(look.background)};
                graphics.FillRectangle(&background, static_cast<INT>(dirty.left), static_cast<INT>(dirty.top),
                                       static_cast<INT>(dirty.right - dirty.left),
                                       static_cast<INT>(dirty.bottom - dirty.top));
                self().paintContent(graphics, client);
                if (captionBar) {
                    captionBar->paint(graphics);
                }
                graphics.Flush();
            }
            backBuffer.present(dc, dirty);
        }
        EndPaint(window(), &paint);
        if (!accessibilityRequested) {
            accessibilityRequested = true;
            PostMessageW(window(), WM_DIALOG_PREPARE_ACCESSIBILITY, 0, 0);
        }
        return 0;
    }

    LRESULT onPrepareAccessibility(UINT, WPARAM, LPARAM, bool&) {
        if (!accessibilityReady) {
            accessibilityReady = true;
            self().annotate();
        }
        return 0;
    }

    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, bool&) { return 1; }

    // With the focus on the dialog itself, its keys reach it instead of the dialog manager, which
    // would act on Escape's and Tab's press; the dialog acts on their release.
    LRESULT onGetDialogCode(UINT, WPARAM, LPARAM, bool&) { return DLGC_WANTALLKEYS; }

    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool& handled) {
        heldKeys.pressed(key);
        handled = false;
        return 0;
    }

    LRESULT onKillFocus(UINT, WPARAM, LPARAM, bool& handled) {
        heldKeys.forget();
        handled = false;
        return 0;
    }

    LRESULT onNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
        const int dpi = currentDpi != 0 ? currentDpi : DpiUtils::getDpiForWindow(window());
        return extendClientOverCaption(window(), static_cast<BOOL>(wParam),
                                       reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam), dpi);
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

    // The focus goes straight to the control of the cycle: resting on the dialog first, it
    // would make screen readers read the dialog's name in between. Leaving, the cycle notes
    // the focused control, so that a rebuild while inactive (a change of scale) keeps it.
    LRESULT onActivate(UINT, WPARAM wParam, LPARAM, bool&) {
        invalidateCaption();
        const bool minimized = HIWORD(wParam) != 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            focusCycle.follow(GetFocus());
        } else if (!minimized) {
            focusCycle.focusCurrent();
        }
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

    // The window moved to a monitor with another scale: everything is laid out again at the
    // new DPI, in the rectangle the system suggests.
    LRESULT onDpiChanged(UINT, WPARAM wParam, LPARAM lParam, bool&) {
        currentDpi = LOWORD(wParam);
        self().applyDpi(currentDpi);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        if (suggested != nullptr) {
            SetWindowPos(window(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(window(), nullptr, TRUE);
        return 0;
    }

    BackBuffer backBuffer;
    HeldKeys heldKeys;  // pressed while the dialog itself had the focus
    RECT repainting{};
    int currentDpi = 0;  // 0 until the window moves to another scale
    bool accessibilityRequested = false;
    bool accessibilityReady = false;
};
