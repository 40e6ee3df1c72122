#include "webinstaller/Link.h"

#include "logging/Log.h"
#include "webinstaller/ComApartment.h"
#include "webinstaller/DialogLook.h"

#include <shellapi.h>

namespace webinstaller {

windowing::MessageMap<Link> Link::messageMap() {
    static constexpr windowing::MessageEntry<Link> entries[] = {
        {WM_CREATE, &Link::onCreate},
        {WM_PAINT, &Link::onPaint},
    };
    return windowing::MessageMap<Link>(entries, &windowing::chained<PressableControl<Link>, Link>);
}

Link::Link(HWND parent, const wchar_t* text, const wchar_t* target, int x, int y, int fontSize)
    : parent(parent), text(text), target(target), fontSize(fontSize) {
    Create(parent, RECT{x, y, x + 100, y + 50}, text, WS_CHILD | WS_VISIBLE);
}

void Link::invalidate() { InvalidateRect(hwnd(), nullptr, TRUE); }

LRESULT Link::onCreate(UINT, WPARAM, LPARAM, bool&) {
    // Links are made anew with each layout of their label, so they follow a change of look.
    const DialogLook look = currentDialogLook();
    textBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(look.linkText));
    backgroundBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(look.linkBackground));
    return 0;
}

LRESULT Link::onPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    if (dc != nullptr) {
        Gdiplus::Graphics graphics(dc);
        if (!enableAntiAliasing(graphics)) {
            LOG_ERROR("Anti-Aliasing failed");
        }
        if (!rendered) {
            renderOnce(graphics);
        }
        graphics.DrawImage(bitmap.get(), 0, 0);
    }
    EndPaint(hwnd(), &paint);
    return 0;
}

// The look never changes after this: hover, press and focus only change the cursor.
void Link::renderOnce(const Gdiplus::Graphics& measuring) {
    const auto font = createUiFont(fontSize, Gdiplus::FontStyleUnderline);
    const Gdiplus::RectF box = measureText(measuring, text, *font, Gdiplus::StringFormat::GenericDefault());
    const int width = static_cast<int>(box.Width);
    const int height = static_cast<int>(box.Height);

    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);

    bitmap = createArgbBitmap(width, height);
    Gdiplus::Graphics graphics(bitmap.get());
    if (!enableAntiAliasing(graphics)) {
        LOG_ERROR("Anti-Aliasing failed");
    }
    enableGreyscaleText(graphics);
    graphics.FillRectangle(backgroundBrush.get(), 0, 0, width, height);
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), font.get(), Gdiplus::PointF(0.0f, 0.0f),
                        Gdiplus::StringFormat::GenericDefault(), textBrush.get());
    graphics.Flush();
    rendered = true;
}

void Link::open() {
    pressed = false;
    invalidate();
    // The shell's execution may hand the link to COM objects.
    ComApartment::ensureStarted();
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_HIDE);
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        LOG_ERROR("Failed to open the error wiki link!");
    }
}

}  // namespace webinstaller
