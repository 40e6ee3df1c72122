#include "webinstaller/RightToLeftLine.h"

#include "common/ScopedHandles.h"
#include "webinstaller/Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Grey-scale anti-aliasing only: sub-pixel colour fringes cannot be turned into one alpha.
common::UniqueFont createGdiFont(const Gdiplus::Font& font) {
    LOGFONTW description{};
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    family.GetFamilyName(description.lfFaceName);
    // The program's fonts are sized in pixels: a negative height asks GDI for that em size.
    description.lfHeight = -static_cast<LONG>(std::lround(font.GetSize()));
    description.lfWeight = (font.GetStyle() & Gdiplus::FontStyleBold) != 0 ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (font.GetStyle() & Gdiplus::FontStyleItalic) != 0;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = ANTIALIASED_QUALITY;
    return common::UniqueFont(CreateFontIndirectW(&description));
}

struct TopDownDib {
    common::UniqueBitmap bitmap;
    std::uint32_t* pixels = nullptr;
};

TopDownDib createTopDownDib(HDC dc, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    TopDownDib dib;
    void* bits = nullptr;
    dib.bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dib.pixels = static_cast<std::uint32_t*>(bits);
    return dib;
}

// White text on black: the brightest channel of a pixel is how much of it the text covers.
// Gives the leftmost column with ink, or the width when there is none.
UINT coverageToColor(const std::uint32_t* coverage, Gdiplus::Bitmap& target, Gdiplus::Color color) {
    const UINT width = target.GetWidth();
    const UINT height = target.GetHeight();
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    UINT inkLeft = width;
    if (target.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return inkLeft;
    }
    const std::uint32_t rgb = color.GetValue() & 0x00FFFFFFu;
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
        for (UINT x = 0; x < width; ++x) {
            const std::uint32_t pixel = coverage[y * width + x];
            const std::uint32_t covered =
                std::max({pixel & 0xFFu, (pixel >> 8) & 0xFFu, (pixel >> 16) & 0xFFu});
            const std::uint32_t alpha = (covered * color.GetA() + 127) / 255;
            row[x] = alpha == 0 ? 0 : (alpha << 24) | rgb;
            if (covered != 0) {
                inkLeft = std::min(inkLeft, x);
            }
        }
    }
    target.UnlockBits(&data);
    return inkLeft;
}

}  // namespace

RightToLeftLine renderRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font, Gdiplus::Color color) {
    const common::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const common::UniqueFont gdiFont = createGdiFont(font);
    if (!dc || !gdiFont) {
        return {};
    }
    const common::SelectedObject selectedFont(dc.get(), gdiFont.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    SIZE extent{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    // Joined and reordered glyphs can be wider than the characters measured one by one; the
    // margin stays transparent, and the line is drawn against the right edge.
    const int height = std::max<int>(metrics.tmHeight, 1);
    const int width = extent.cx + extent.cx / 4 + height;

    TopDownDib dib = createTopDownDib(dc.get(), width, height);
    if (!dib.bitmap || dib.pixels == nullptr) {
        return {};
    }
    {
        const common::SelectedObject selectedBitmap(dc.get(), dib.bitmap.get());
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), RGB(255, 255, 255));
        // Aligned by the text output itself, which knows the width of the shaped glyphs; a
        // width measured beforehand counts the characters unjoined.
        SetTextAlign(dc.get(), TA_RIGHT | TA_TOP | TA_RTLREADING);
        ExtTextOutW(dc.get(), width, 0, ETO_RTLREADING, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                    nullptr);
        GdiFlush();
    }
    RightToLeftLine line;
    line.bitmap = createArgbBitmap(width, height);
    line.inkWidth = static_cast<int>(width - coverageToColor(dib.pixels, *line.bitmap, color));
    return line;
}

float measureRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font) {
    return static_cast<float>(renderRightToLeftLine(text, font, Gdiplus::Color(255, 255, 255, 255)).inkWidth);
}

void drawRightToLeftLine(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                         Gdiplus::Color color, float right, float top) {
    const auto rendering = renderRightToLeftLine(text, font, color).bitmap;
    if (!rendering) {
        return;
    }
    const auto width = static_cast<Gdiplus::REAL>(rendering->GetWidth());
    const auto height = static_cast<Gdiplus::REAL>(rendering->GetHeight());
    // Whole pixels: the rendering is already anti-aliased and must not be resampled.
    graphics.DrawImage(rendering.get(), std::round(right - width), std::round(top), width, height);
}
