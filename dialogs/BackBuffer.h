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
    // Copies `area` of the current picture (as the user sees it) to the same place of `dc`.
    void present(HDC dc, const RECT& area) const;

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
};
