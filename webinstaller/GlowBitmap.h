#pragma once

// Soft coloured light behind a dialog: two radial spots on a transparent bitmap.

#include "webinstaller/ColorScheme.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>

struct GlowSpec {
    ArgbColor color;    // at the centre; the edge fades to transparent
    float sigmaScale;   // 0..1, how far the centre colour reaches
    int x;
    int y;
    int width;
    int height;
};

std::shared_ptr<Gdiplus::Bitmap> createGlowBitmap(int width, int height, const GlowSpec& first,
                                                  const GlowSpec& second);
