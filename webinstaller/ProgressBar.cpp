#include "webinstaller/ProgressBar.h"

#include "logging/Log.h"
#include "webinstaller/ReadingDirection.h"

#include <cmath>

namespace webinstaller {

windowing::MessageMap<ProgressBar> ProgressBar::messageMap() {
    static constexpr windowing::MessageEntry<ProgressBar> entries[] = {
        {WM_CREATE, &ProgressBar::onCreate},
        {WM_DESTROY, &ProgressBar::onDestroy},
        {WM_PAINT, &ProgressBar::onPaint},
        {WM_ERASEBKGND, &ProgressBar::onEraseBackground},
        {WM_SETFOCUS, &ProgressBar::onFocusChanged},
        {WM_KILLFOCUS, &ProgressBar::onFocusChanged},
    };
    return windowing::MessageMap<ProgressBar>(entries);
}

ProgressBar::ProgressBar(HWND parent, COLORREF fillColor, COLORREF trackColor, int minimum, int maximum, int value,
                         int width, int height, int cornerWidth, int cornerHeight, int x, int y)
    : fillColor(fillColor),
      trackColor(trackColor),
      trackOutlineColor(trackColor),
      cornerWidth(cornerWidth),
      cornerHeight(cornerHeight),
      parent(parent),
      x(x),
      y(y),
      width(width),
      height(height),
      minimum(minimum),
      maximum(maximum),
      value(value) {
    Create(parent, RECT{x, y, x + width, y + height}, L"ProgressBar", WS_CHILD | WS_VISIBLE);
    ShowWindow(hwnd(), SW_SHOW);
}

void ProgressBar::setValue(int newValue) {
    if (newValue < minimum || newValue > maximum) {
        LOG_ERROR("Progress bar value out of range!");
        return;
    }
    value = newValue;
    InvalidateRect(hwnd(), nullptr, TRUE);
}

int ProgressBar::fillRight() const {
    // An empty range has nothing to be proportional to.
    if (maximum <= minimum) {
        return 0;
    }
    return static_cast<int>(std::lround(static_cast<double>(value - minimum) * width / (maximum - minimum)));
}

void ProgressBar::setColors(COLORREF fill, COLORREF track, COLORREF trackOutline) {
    fillColor = fill;
    trackColor = track;
    trackOutlineColor = trackOutline;
    createDrawingObjects();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void ProgressBar::createDrawingObjects() {
    fillPen.reset(CreatePen(PS_SOLID, 1, fillColor));
    fillBrush.reset(CreateSolidBrush(fillColor));
    trackPen.reset(CreatePen(PS_SOLID, 1, trackOutlineColor));
    trackBrush.reset(CreateSolidBrush(trackColor));
}

LRESULT ProgressBar::onCreate(UINT, WPARAM, LPARAM, bool&) {
    createDrawingObjects();
    return 0;
}

LRESULT ProgressBar::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    fillPen.reset();
    fillBrush.reset();
    trackPen.reset();
    trackBrush.reset();
    return 0;
}

LRESULT ProgressBar::onPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    if (dc == nullptr) {
        LOG_WARN("Device context is NULL, couldn't draw progress bar!");
    } else {
        {
            const common::SelectedObject pen(dc, trackPen.get());
            const common::SelectedObject brush(dc, trackBrush.get());
            RoundRect(dc, 0, 0, width, height, cornerWidth, cornerHeight);
        }
        const common::SelectedObject pen(dc, fillPen.get());
        const common::SelectedObject brush(dc, fillBrush.get());
        // A mirrored window's DC fills from the right by itself; an unmirrored DC of a
        // right-to-left dialog is mirrored here.
        if (isMirrored(parent) && (GetLayout(dc) & LAYOUT_RTL) == 0) {
            RoundRect(dc, width - fillRight(), 0, width, height, cornerWidth, cornerHeight);
        } else {
            RoundRect(dc, 0, 0, fillRight(), height, cornerWidth, cornerHeight);
        }
    }
    EndPaint(hwnd(), &paint);
    return 0;
}

LRESULT ProgressBar::onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) { return wParam != 0; }

LRESULT ProgressBar::onFocusChanged(UINT, WPARAM, LPARAM, bool&) {
    // The parent draws the focus mark around the bar; nothing else of it changes.
    const RECT mark{x - focusMarkMargin, y - focusMarkMargin, x + width + focusMarkMargin,
                    y + height + focusMarkMargin};
    InvalidateRect(parent, &mark, FALSE);
    return 0;
}

}  // namespace webinstaller
