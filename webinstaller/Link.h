#pragma once

// Clickable underlined text inside a label; the left mouse button opens its target with the
// shell. Unlike buttons and labels, a link paints its own window.

#include "webinstaller/ColorScheme.h"
#include "webinstaller/Drawing.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

namespace webinstaller {

class Link : public windowing::WindowImpl<Link> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoLink";
    static windowing::MessageMap<Link> messageMap();

    // Created 100 x 50 at (x, y) in the label window; the first paint fits it to its text.
    Link(HWND parent, const wchar_t* text, const wchar_t* target, int x, int y, int fontSize);

    const std::wstring& getText() const { return text; }
    const std::wstring& getTarget() const { return target; }
    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);
    LRESULT onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT onMouseMove(UINT, WPARAM, LPARAM, bool&);
    LRESULT onMouseHover(UINT, WPARAM, LPARAM, bool&);
    LRESULT onMouseLeave(UINT, WPARAM, LPARAM, bool&);
    LRESULT onLeftButtonDown(UINT, WPARAM, LPARAM, bool&);
    LRESULT onLeftButtonUp(UINT, WPARAM, LPARAM, bool&);
    LRESULT onSetFocus(UINT, WPARAM, LPARAM, bool&);
    LRESULT onSetCursor(UINT, WPARAM, LPARAM, bool&);
    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&);

    void renderOnce(const Gdiplus::Graphics& measuring);
    void invalidate();
    void open();

    std::unique_ptr<Gdiplus::SolidBrush> textBrush;
    std::unique_ptr<Gdiplus::SolidBrush> backgroundBrush;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    HWND parent;
    std::wstring text;
    std::wstring target;
    bool hover = false;
    bool handCursorSet = false;
    bool pressed = false;
    bool focused = false;
    bool rendered = false;
    HCURSOR handCursor = nullptr;
    HCURSOR arrowCursor = nullptr;
    int fontSize;
};

}  // namespace webinstaller
