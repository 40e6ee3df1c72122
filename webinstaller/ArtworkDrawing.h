#pragma once

// Draws an illustration scaled into a rectangle, in its own colours or, under High Contrast,
// as a shape of one colour that keeps only the drawing's alpha.

#include "webinstaller/ColorScheme.h"

#include <windows.h>
#include <gdiplus.h>

#include <optional>

void drawArtwork(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& rect,
                 std::optional<ArgbColor> singleColor);
