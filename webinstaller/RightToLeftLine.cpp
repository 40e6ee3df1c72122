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

// White on black, so that coverageToColor can read it, with the line's end at `right`. Aligned by
// the text output itself, which knows the width of the shaped glyphs; a width measured
// beforehand counts the characters unjoined.
void drawCoverage(HDC dc, const std::wstring& text, int right, int top) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_RIGHT | TA_TOP | TA_RTLREADING);
    ExtTextOutW(dc, right, top, ETO_RTLREADING, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

// The line drawn by GDI in white on black, with the font selected into `dc`, right-aligned in
// a DIB with room for joined and reordered glyphs.
struct GdiRendering {
    TopDownDib dib;
    int width = 0;
    int height = 0;
};

GdiRendering renderWithGdi(HDC dc, const std::wstring& text) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // Joined and reordered glyphs can be wider than the characters measured one by one; the
    // margin stays transparent, and the line is drawn against the right edge.
    GdiRendering rendering;
    rendering.height = std::max<int>(metrics.tmHeight, 1);
    rendering.width = extent.cx + extent.cx / 4 + rendering.height;
    rendering.dib = createTopDownDib(dc, rendering.width, rendering.height);
    if (!rendering.dib.bitmap || rendering.dib.pixels == nullptr) {
        return rendering;
    }
    const common::SelectedObject selectedBitmap(dc, rendering.dib.bitmap.get());
    drawCoverage(dc, text, rendering.width, 0);
    GdiFlush();
    return rendering;
}

}  // namespace

RightToLeftLine renderRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font, Gdiplus::Color color) {
    const common::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const common::UniqueFont gdiFont = createGdiFont(font);
    if (!dc || !gdiFont) {
        return {};
    }
    const common::SelectedObject selectedFont(dc.get(), gdiFont.get());
    const GdiRendering rendering = renderWithGdi(dc.get(), text);
    if (rendering.dib.pixels == nullptr) {
        return {};
    }
    RightToLeftLine line;
    line.bitmap = createArgbBitmap(rendering.width, rendering.height);
    line.inkWidth = static_cast<int>(rendering.width - coverageToColor(rendering.dib.pixels, *line.bitmap, color));
    return line;
}

std::unique_ptr<Gdiplus::Bitmap> renderRightToLeftLines(const std::vector<std::wstring>& lines,
                                                        const Gdiplus::Font& font, Gdiplus::Color color, int width,
                                                        int lineHeight) {
    const int height = lineHeight * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const common::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const common::UniqueFont gdiFont = createGdiFont(font);
    if (!dc || !gdiFont) {
        return nullptr;
    }
    const common::SelectedObject selectedFont(dc.get(), gdiFont.get());
    const TopDownDib dib = createTopDownDib(dc.get(), width, height);
    if (!dib.bitmap || dib.pixels == nullptr) {
        return nullptr;
    }
    {
        const common::SelectedObject selectedBitmap(dc.get(), dib.bitmap.get());
        for (size_t index = 0; index < lines.size(); ++index) {
            drawCoverage(dc.get(), lines[index], width, static_cast<int>(index) * lineHeight);
        }
        GdiFlush();
    }
    auto bitmap = createArgbBitmap(width, height);
    coverageToColor(dib.pixels, *bitmap, color);
    return bitmap;
}

RightToLeftMeasure::RightToLeftMeasure(const Gdiplus::Font& font)
    : dc(CreateCompatibleDC(nullptr)), gdiFont(createGdiFont(font)) {
    if (dc && gdiFont) {
        previousFont = SelectObject(dc.get(), gdiFont.get());
    }
}

RightToLeftMeasure::~RightToLeftMeasure() {
    if (previousFont != nullptr) {
        SelectObject(dc.get(), previousFont);
    }
}

float RightToLeftMeasure::width(const std::wstring& text) {
    if (previousFont == nullptr) {
        return 0.0f;
    }
    if (const std::optional<float> shaped = shapedWidth.width(dc.get(), text)) {
        return *shaped;
    }
    // The ink is looked for in GDI's own rendering; no coloured bitmap is made of it.
    const GdiRendering rendering = renderWithGdi(dc.get(), text);
    if (rendering.dib.pixels == nullptr) {
        return 0.0f;
    }
    int inkLeft = rendering.width;
    for (int y = 0; y < rendering.height; ++y) {
        const std::uint32_t* row = rendering.dib.pixels + static_cast<size_t>(y) * rendering.width;
        for (int x = 0; x < inkLeft; ++x) {
            if ((row[x] & 0x00FFFFFFu) != 0) {
                inkLeft = x;
                break;
            }
        }
    }
    return static_cast<float>(rendering.width - inkLeft);
}

float measureRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font) {
    return RightToLeftMeasure(font).width(text);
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
