#pragma once

// A dialog's client-sized off-screen bitmap: everything is drawn into it and the finished
// picture goes to the window in one copy, so nothing flickers.

#include <windows.h>
#include <gdiplus.h>

#include <memory>

class BackBuffer {
public:
    // The bitmap for the client area `client`, made anew when the area changed size.
    Gdiplus::Bitmap& forClient(const RECT& client);
    // Copies the current picture to `dc` at (0, 0).
    void present(HDC dc) const;

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
};
