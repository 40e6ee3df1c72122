#pragma once

#include <windows.h>

// Centres a top-level window over its owner when the owner is shown and not minimized, else on
// the work area of the nearest monitor; either way the window stays inside that work area.
void centerWindow(HWND window);
