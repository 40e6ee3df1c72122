#pragma once

// A thin rounded bar: a grey track and a fill proportional to the value within the range.
// It paints its own window with GDI and takes no input. It can hold the focus, whose mark the
// dialog draws around it: the bar is too thin to carry one inside.

#include "common/ScopedHandles.h"
#include "windowing/WindowImpl.h"

#include <windows.h>

namespace webinstaller {

class ProgressBar : public windowing::WindowImpl<ProgressBar> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoProgressBar";
    static windowing::MessageMap<ProgressBar> messageMap();

    // Creates and shows the window at (x, y) in the parent's client area.
    ProgressBar(HWND parent, COLORREF fillColor, COLORREF trackColor, int minimum, int maximum, int value, int width,
                int height, int cornerWidth, int cornerHeight, int x, int y);

    // Values outside the range are refused with an error line; the bar stays as it was.
    void setValue(int value);
    int getValue() const { return value; }

    // New colours, for instance when High Contrast changes; the track's outline may differ from it.
    void setColors(COLORREF fill, COLORREF track, COLORREF trackOutline);

    // How far around the bar the parent draws its focus mark: a change of focus repaints only
    // that ring in the parent.
    void setFocusMarkMargin(int pixels) { focusMarkMargin = pixels; }

    // Right edge of the fill, in pixels from the bar's left edge.
    int fillRight() const;

private:
    using UniquePen = common::ScopedResource<common::NullIsInvalidTraits<HPEN, common::deleteGdiObject>>;

    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);
    LRESULT onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT onFocusChanged(UINT, WPARAM, LPARAM, bool&);
    void createDrawingObjects();

    UniquePen fillPen;
    common::UniqueBrush fillBrush;
    UniquePen trackPen;
    common::UniqueBrush trackBrush;
    COLORREF fillColor;
    COLORREF trackColor;
    COLORREF trackOutlineColor;
    int cornerWidth;
    int cornerHeight;
    HWND parent;
    int x;
    int y;
    int width;
    int height;
    int minimum;
    int maximum;
    int value;
    int focusMarkMargin = 0;
};

}  // namespace webinstaller
