/*
 * Draws an image stretched to the target rectangle, either directly or through a colour matrix
 * that swaps its colours for a single one.
 */
#include "webinstaller/ArtworkDrawing.h"

void drawArtwork(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& rect,
                 std::optional<ArgbColor> singleColor) {
    if (image == nullptr) {
        return;
    }
    const Gdiplus::Rect target(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (!singleColor) {
        graphics.DrawImage(image, target);
        return;
    }
    // Every pixel's colour becomes the given one; its alpha stays, so the strokes keep their shape.
    const Gdiplus::Color color(*singleColor);
    // GDI+ multiplies the row (R, G, B, A, 1) by this matrix. The first three rows stay zero,
    // which drops the source colours, and the fifth adds the new one: a red of 51 gives 0.2 for
    // every pixel. The given colour's own alpha is not used.
    Gdiplus::ColorMatrix recolour{};
    recolour.m[3][3] = 1.0f;
    recolour.m[4][0] = static_cast<Gdiplus::REAL>(color.GetR()) / 255.0f;
    recolour.m[4][1] = static_cast<Gdiplus::REAL>(color.GetG()) / 255.0f;
    recolour.m[4][2] = static_cast<Gdiplus::REAL>(color.GetB()) / 255.0f;
    recolour.m[4][4] = 1.0f;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&recolour);
    graphics.DrawImage(image, target, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                       Gdiplus::UnitPixel, &attributes);
}
