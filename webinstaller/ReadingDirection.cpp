#include "webinstaller/ReadingDirection.h"

#include "webinstaller/Drawing.h"
#include "webinstaller/RightToLeftLine.h"

#include <string>

bool isMirrored(HWND window) {
    return window != nullptr && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

int mirroredLeft(int left, int width, int areaWidth) { return areaWidth - left - width; }

void drawTextFromStart(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                       const Gdiplus::SolidBrush& brush, Gdiplus::PointF origin, float areaWidth, bool rightToLeft,
                       const Gdiplus::StringFormat* baseFormat) {
    if (!rightToLeft) {
        graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, origin, baseFormat, &brush);
        return;
    }
    // The line ends where a left-to-right one would start, counted from the other edge.
    Gdiplus::Color color;
    brush.GetColor(&color);
    drawRightToLeftLine(graphics, text, font, color, areaWidth - origin.X, origin.Y);
}

float textWidthFromStart(const Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                         bool rightToLeft, const Gdiplus::StringFormat* format) {
    return rightToLeft ? measureRightToLeftLine(text, font) : measureText(graphics, text, font, format).Width;
}
