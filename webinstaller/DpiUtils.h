#pragma once

// The DPI of a window and the scaling of geometry given at 96 DPI.

#include <windows.h>

namespace DpiUtils {

// Called once before any window exists.
void setDpiAwareness();

// The window's own DPI where the system can tell it (GetDpiForWindow, looked up at run time);
// elsewhere the last DPI obtained, first of all the screen's.
int getDpiForWindow(HWND window);
// Under per-monitor awareness the dialog manager resizes a dialog by its own font rule before
// WM_DPICHANGED; our dialogs lay themselves out, so that is turned off where the system has it.
void disableDialogDpiScaling(HWND dialog);
int getSystemMetricsForDpi(int index, int dpi);

// MulDiv(value, dpi, 96): rounds to nearest, not clamped.
int scale(int value, int dpi);
POINT scalePoint(POINT point, int dpi);
RECT scaleRect(RECT rect, int dpi);

}  // namespace DpiUtils
