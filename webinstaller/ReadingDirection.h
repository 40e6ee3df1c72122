#pragma once

// Right-to-left languages: a dialog sets WS_EX_LAYOUTRTL, Windows mirrors it and its child
// windows, and everything drawn into off-screen bitmaps follows through these helpers.

#include <windows.h>
#include <gdiplus.h>

#include <string>

// Whether `window` (or the dialog it inherited its layout from) is mirrored.
bool isMirrored(HWND window);

// Text read right to left when `rightToLeft`; lines are never wrapped or clipped by GDI+.
void setReadingDirection(Gdiplus::StringFormat& format, bool rightToLeft);

// Where the span [left, left + width) of an area `areaWidth` wide lies when mirrored.
int mirroredLeft(int left, int width, int areaWidth);

// Draws `text` starting at the logical `origin` of an area `areaWidth` wide: from the left edge
// onwards, or, when `rightToLeft`, right-aligned at the mirrored place and read right to left.
void drawTextFromStart(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                       const Gdiplus::Brush& brush, Gdiplus::PointF origin, float areaWidth, bool rightToLeft,
                       const Gdiplus::StringFormat* baseFormat);
