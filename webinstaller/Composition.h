#pragma once

// Dialogs draw the renderings of their buttons and labels in their own back-buffered paint.

#include <windows.h>
#include <gdiplus.h>

// Draws a control's current rendering at its rectangle; a control without one draws nothing.
template <typename Control>
void drawComposited(Gdiplus::Graphics& graphics, const Control& control) {
    if (control.bitmap && control.width > 0 && control.height > 0) {
        graphics.DrawImage(control.bitmap.get(), control.x, control.y, control.width, control.height);
    }
}
