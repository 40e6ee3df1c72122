#include "dialogs/BackBuffer.h"

#include "webinstaller/Drawing.h"

#include <cstdlib>

Gdiplus::Bitmap& BackBuffer::forClient(const RECT& client) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!bitmap || static_cast<int>(bitmap->GetWidth()) != width || static_cast<int>(bitmap->GetHeight()) != height) {
        bitmap = createArgbBitmap(width > 0 ? width : 1, height > 0 ? height : 1);
    }
    return *bitmap;
}

void BackBuffer::present(HDC dc, const RECT& area) const {
    const RECT bounds{0, 0, bitmap ? static_cast<LONG>(bitmap->GetWidth()) : 0,
                      bitmap ? static_cast<LONG>(bitmap->GetHeight()) : 0};
    RECT copied{};
    if (!IntersectRect(&copied, &area, &bounds)) {
        return;
    }
    const int width = copied.right - copied.left;
    const int height = copied.bottom - copied.top;
    // The pixels go to the window as they are: the picture is opaque, and a plain copy spares
    // the blending that drawing an image with alpha would do, which reads the window back.
    Gdiplus::Rect region(copied.left, copied.top, width, height);
    Gdiplus::BitmapData pixels{};
    if (bitmap->LockBits(&region, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &pixels) != Gdiplus::Ok) {
        return;
    }
    // Rows may run upwards in memory; a bottom-up DIB then starts at the last row.
    const bool topDown = pixels.Stride > 0;
    const BYTE* firstRow = static_cast<const BYTE*>(pixels.Scan0);
    const BYTE* start = topDown ? firstRow : firstRow + static_cast<ptrdiff_t>(height - 1) * pixels.Stride;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = std::abs(pixels.Stride) / 4;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // The picture is composed as the user sees it, mirrored or not: it is copied unmirrored.
    const DWORD layout = GetLayout(dc);
    const bool mirrored = layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0;
    if (mirrored) {
        SetLayout(dc, 0);
    }
    SetDIBitsToDevice(dc, copied.left, copied.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), start, &info, DIB_RGB_COLORS);
    if (mirrored) {
        SetLayout(dc, layout);
    }
    bitmap->UnlockBits(&pixels);
}
