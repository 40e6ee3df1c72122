#pragma once

#include <windows.h>

// WM_NCCALCSIZE of a dialog that paints its own caption: the caption becomes client area while
// the side and bottom resize frames keep their system size.
LRESULT extendClientOverCaption(HWND window, BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
// The same with the frames of `dpi`, for a window that has moved to a monitor of another scale.
LRESULT extendClientOverCaption(HWND window, BOOL calcValidRects, NCCALCSIZE_PARAMS* params, int dpi);
