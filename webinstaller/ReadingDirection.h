#pragma once

// Right-to-left languages: a dialog sets WS_EX_LAYOUTRTL, Windows mirrors it and its child
// windows, and everything drawn into off-screen bitmaps follows through these helpers.

#include <windows.h>
#include <gdiplus.h>

#include <string>

// Whether `window` (or the dialog it inherited its layout from) is mirrored.
bool isMirrored(HWND window);

// Where the span [left, left + width) of an area `areaWidth` wide lies when mirrored.
int mirroredLeft(int left, int width, int areaWidth);

// Draws `text` starting at the logical `origin` of an area `areaWidth` wide: from the left edge
// onwards, or, when `rightToLeft`, ending at the mirrored place and read right to left.
void drawTextFromStart(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                       const Gdiplus::SolidBrush& brush, Gdiplus::PointF origin, float areaWidth, bool rightToLeft,
                       const Gdiplus::StringFormat* baseFormat);

// How wide drawTextFromStart draws `text`: a right-to-left line is measured as drawn, joined
// and ordered, which can be narrower than its characters measured one by one.
float textWidthFromStart(const Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                         bool rightToLeft, const Gdiplus::StringFormat* format);
