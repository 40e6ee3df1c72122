#include "webinstaller/GlowBitmap.h"

namespace {

void fillGlowSpot(Gdiplus::Graphics& graphics, const GlowSpec& spot) {
    Gdiplus::GraphicsPath path;
    path.AddEllipse(spot.x, spot.y, spot.width, spot.height);
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetBlendBellShape(1.0f, spot.sigmaScale);
    brush.SetCenterColor(Gdiplus::Color(spot.color));
    Gdiplus::Color surround(transparentColor);
    INT surroundCount = 1;
    brush.SetSurroundColors(&surround, &surroundCount);
    graphics.FillEllipse(&brush, spot.x, spot.y, spot.width, spot.height);
}

}  // namespace

std::shared_ptr<Gdiplus::Bitmap> createGlowBitmap(int width, int height, const GlowSpec& first,
                                                  const GlowSpec& second) {
    auto bitmap = std::make_shared<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap.get());
    fillGlowSpot(graphics, first);
    fillGlowSpot(graphics, second);
    graphics.Flush();
    return bitmap;
}
