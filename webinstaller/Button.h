#pragma once

// The program's push button: a pill-shaped child window with hover, pressed and focus looks.
// The window takes input and focus; its look is rendered into `bitmap`, which the owning
// dialog draws at (x, y, width, height) in its own paint.

#include "webinstaller/ColorScheme.h"
#include "webinstaller/Drawing.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>

namespace webinstaller {

class Button : public windowing::WindowImpl<Button> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoButton";
    static windowing::MessageMap<Button> messageMap();

    // Sizes arrive already scaled; the window is created at once and placed by its first paint.
    Button(HWND parent, const std::wstring& text, int fontSize, const ColorScheme& scheme, int width, int height,
           int dpi, bool bold);

    void setCallbacks(std::function<void()> onClick, std::function<void(int)> onWidthChanged);

    // Forces a new rendering and placement, and repaints the button's rectangle in the parent.
    void invalidate();

    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }
    bool isFocused() const { return focused; }

    // Placement, written by the dialog before the first paint.
    int marginRight = 20;
    int marginBottom = 20;
    bool anchorRight = false;
    bool anchorBottom = false;
    bool autoWidth = false;
    bool drawBorder = false;

    // The current rendering and its rectangle in the parent's client area, read by the dialog.
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    int x = 0;
    int y = 0;
    int width;
    int height;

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
    LRESULT onKillFocus(UINT, WPARAM, LPARAM, bool&);
    LRESULT onSetCursor(UINT, WPARAM, LPARAM, bool&);
    LRESULT onGetDialogCode(UINT, WPARAM, LPARAM, bool&);
    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&);

    void clicked();
    void applyAutoWidth(const Gdiplus::Graphics& graphics);
    void placeInParent();
    std::unique_ptr<Gdiplus::Bitmap> render() const;

    std::unique_ptr<Gdiplus::Pen> outlinePen;
    std::unique_ptr<Gdiplus::Pen> borderPen;
    std::unique_ptr<Gdiplus::Pen> focusPen;
    HWND parent;
    std::function<void()> onClick;
    std::function<void(int)> onWidthChanged;
    int fontSize;
    std::wstring text;
    ArgbColor textColor;
    ArgbColor face;
    ArgbColor faceHover;
    ArgbColor facePressed;
    ArgbColor border;
    ArgbColor focusColor = focusOutlineColor;
    int dpi;
    int paddingX = 10;
    int cornerWidth = 30;
    int inset = 1;
    bool bitmapValid = false;
    bool positioned = false;
    bool hover = false;
    bool pressed = false;
    bool focused = false;
    bool bold;
    bool handCursorSet = false;
    HCURSOR handCursor = nullptr;
};

}  // namespace webinstaller
