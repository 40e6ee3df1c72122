#include "webinstaller/Drawing.h"

#include "webinstaller/UiFontFamilies.h"

std::unique_ptr<Gdiplus::Bitmap> createArgbBitmap(int width, int height) {
    return std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
}

std::unique_ptr<Gdiplus::Font> createUiFont(int sizePixels, int style) {
    const auto size = static_cast<Gdiplus::REAL>(sizePixels);
    if (const Gdiplus::FontFamily* family = UiFontFamilies::forStyle(style)) {
        return std::make_unique<Gdiplus::Font>(family, size, style, Gdiplus::UnitPixel);
    }
    return std::make_unique<Gdiplus::Font>(uiFontFaceName, size, style, Gdiplus::UnitPixel);
}

int uiFontStyle(bool bold) { return bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular; }

bool enableAntiAliasing(Gdiplus::Graphics& graphics) {
    return graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias) == Gdiplus::Ok;
}

void enableGreyscaleText(Gdiplus::Graphics& graphics) {
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
}

Gdiplus::RectF measureText(const Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                           const Gdiplus::StringFormat* format) {
    Gdiplus::RectF boundingBox;
    const Gdiplus::RectF zeroLayout(0.0f, 0.0f, 0.0f, 0.0f);
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, zeroLayout, format, &boundingBox);
    return boundingBox;
}
