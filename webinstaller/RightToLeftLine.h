#pragma once

// One line of right-to-left text, ordered and shaped by GDI. GDI+ leaves the bidirectional
// ordering to the platform's text layer, and where that applies none, Hebrew letters and Arabic
// words come out left to right. GDI's own text output orders and shapes a line wherever it runs,
// so the line is drawn with it in white on black and the result becomes the alpha of the text's
// colour.

#include "common/ScopedHandles.h"
#include "webinstaller/ShapedTextWidth.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

struct RightToLeftLine {
    // Read right to left and right-aligned: its right edge is where the line ends. Null when
    // GDI gives no surface to draw on.
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    // From the leftmost ink to the right edge: how wide the line is once joined and ordered.
    int inkWidth = 0;
};

RightToLeftLine renderRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font, Gdiplus::Color color);

// Lines of one font, one below the other every `lineHeight` pixels, each ending at the right edge
// of a bitmap `width` wide, drawn in one pass. What reaches beyond the bitmap is cut. Null when
// GDI gives no surface to draw on.
std::unique_ptr<Gdiplus::Bitmap> renderRightToLeftLines(const std::vector<std::wstring>& lines,
                                                        const Gdiplus::Font& font, Gdiplus::Color color, int width,
                                                        int lineHeight);

// The width the line takes when drawn, for wrapping and sizing around it.
float measureRightToLeftLine(const std::wstring& text, const Gdiplus::Font& font);

// The same for many lines of one font, as wrapping measures them, with one device context and
// one GDI font for all. The width is the shaped line's advance as Uniscribe gives it; only where
// Uniscribe cannot tell is the line drawn and its ink measured.
class RightToLeftMeasure {
public:
    explicit RightToLeftMeasure(const Gdiplus::Font& font);
    ~RightToLeftMeasure();
    RightToLeftMeasure(const RightToLeftMeasure&) = delete;
    RightToLeftMeasure& operator=(const RightToLeftMeasure&) = delete;

    float width(const std::wstring& text);

private:
    common::UniqueMemoryDc dc;
    common::UniqueFont gdiFont;
    HGDIOBJ previousFont = nullptr;  // null when there is nothing to measure with
    ShapedTextWidth shapedWidth;
};

// Draws the line so that it ends at `right`, its top at `top`.
void drawRightToLeftLine(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                         Gdiplus::Color color, float right, float top);
