#pragma once

// Small pieces every self-drawn control shares: off-screen bitmaps that keep per-pixel alpha,
// the one font family of the program, and anti-aliased drawing.

#include "webinstaller/FontSizes.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

std::unique_ptr<Gdiplus::Bitmap> createArgbBitmap(int width, int height);

// "Segoe UI" at a pixel size; style is a Gdiplus::FontStyle combination.
std::unique_ptr<Gdiplus::Font> createUiFont(int sizePixels, int style);
int uiFontStyle(bool bold);

// False when the Graphics refused anti-aliasing; drawing goes on without it.
bool enableAntiAliasing(Gdiplus::Graphics& graphics);

// Grey-scale anti-aliased text, for every Graphics on an ARGB bitmap: ClearType, the default
// on many systems, ignores the destination's alpha and blends towards black.
void enableGreyscaleText(Gdiplus::Graphics& graphics);

// The bounding box of `text` drawn at a point, so that nothing is clipped or wrapped.
Gdiplus::RectF measureText(const Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                           const Gdiplus::StringFormat* format);
