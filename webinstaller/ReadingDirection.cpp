#include "webinstaller/ReadingDirection.h"

#include <string>

bool isMirrored(HWND window) {
    return window != nullptr && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

void setReadingDirection(Gdiplus::StringFormat& format, bool rightToLeft) {
    INT flags = format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip;
    if (rightToLeft) {
        flags |= Gdiplus::StringFormatFlagsDirectionRightToLeft;
    }
    format.SetFormatFlags(flags);
}

int mirroredLeft(int left, int width, int areaWidth) { return areaWidth - left - width; }

void drawTextFromStart(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                       const Gdiplus::Brush& brush, Gdiplus::PointF origin, float areaWidth, bool rightToLeft,
                       const Gdiplus::StringFormat* baseFormat) {
    if (!rightToLeft) {
        graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, origin, baseFormat, &brush);
        return;
    }
    // The text ends where a left-to-right one would start, counted from the other edge. The
    // layout box is exactly as wide as the text, so whichever edge GDI+ takes as near, the
    // text lands there.
    Gdiplus::StringFormat format(baseFormat);
    setReadingDirection(format, true);
    Gdiplus::RectF measured;
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(0.0f, 0.0f),
                           &format, &measured);
    const Gdiplus::REAL right = areaWidth - origin.X;
    const Gdiplus::RectF box(right - measured.Width, origin.Y, measured.Width, measured.Height);
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &brush);
}
