#include "dialogs/BackBuffer.h"

#include "webinstaller/Drawing.h"

Gdiplus::Bitmap& BackBuffer::forClient(const RECT& client) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!bitmap || static_cast<int>(bitmap->GetWidth()) != width || static_cast<int>(bitmap->GetHeight()) != height) {
        bitmap = createArgbBitmap(width > 0 ? width : 1, height > 0 ? height : 1);
    }
    return *bitmap;
}

void BackBuffer::present(HDC dc, const RECT& area) const {
    if (!bitmap) {
        return;
    }
    // The picture is composed as the user sees it, mirrored or not: it is copied unmirrored.
    const DWORD layout = GetLayout(dc);
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0) {
        SetLayout(dc, 0);
    }
    {
        Gdiplus::Graphics screen(dc);
        // An explicit size keeps GDI+ from scaling the picture by the ratio of resolutions.
        const Gdiplus::Rect target(area.left, area.top, area.right - area.left, area.bottom - area.top);
        screen.DrawImage(bitmap.get(), target, target.X, target.Y, target.Width, target.Height, Gdiplus::UnitPixel);
    }
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0) {
        SetLayout(dc, layout);
    }
}
