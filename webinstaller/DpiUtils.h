#pragma once

// DPI of the whole run and the scaling of geometry given at 96 DPI. The first DPI obtained is
// kept for every later request, so all windows of a run share one scale.

#include <windows.h>

namespace DpiUtils {

// Called once before any window exists.
void setDpiAwareness();

int getDpiForWindow(HWND window);
int getSystemMetricsForDpi(int index, int dpi);

// MulDiv(value, dpi, 96): rounds to nearest, not clamped.
int scale(int value, int dpi);
POINT scalePoint(POINT point, int dpi);
RECT scaleRect(RECT rect, int dpi);

}  // namespace DpiUtils
