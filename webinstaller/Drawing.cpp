#include "webinstaller/Drawing.h"

std::unique_ptr<Gdiplus::Bitmap> createArgbBitmap(int width, int height) {
    return std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
}

std::unique_ptr<Gdiplus::Font> createUiFont(int sizePixels, int style) {
    return std::make_unique<Gdiplus::Font>(L"Segoe UI", static_cast<Gdiplus::REAL>(sizePixels), style,
                                           Gdiplus::UnitPixel);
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
