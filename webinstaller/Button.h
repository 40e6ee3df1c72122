#pragma once

// The program's push button: a pill-shaped child window with hover, pressed and focus looks.
// The window takes input and focus; its look is rendered into `bitmap`, which the owning
// dialog draws at (x, y, width, height) in its own paint.

#include "webinstaller/ColorScheme.h"
#include "webinstaller/DialogLook.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/PressableControl.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>

namespace webinstaller {

class Button : public windowing::WindowImpl<Button>, public PressableControl<Button> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoButton";
    static windowing::MessageMap<Button> messageMap();

    // Sizes arrive already scaled; the window is created at once and placed by its first paint.
    Button(HWND parent, const std::wstring& text, int fontSize, const ColorScheme& scheme, int width, int height,
           int dpi, bool bold);

    void setCallbacks(std::function<void()> onClick, std::function<void(int)> onWidthChanged);

    // With autoWidth, takes the caption's width now instead of at the first paint, so that the
    // dialog can lay itself out before it is shown. The width callback is called as at a paint.
    void fitToCaption();

    // Forces a new rendering and placement, and repaints the button's rectangle in the parent.
    void invalidate();

    // Takes new colours, for instance when a High Contrast theme is turned on or off.
    void setLook(const ButtonLook& look);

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
    friend class PressableControl<Button>;
    static constexpr bool activatesFromKeyboard = true;
    static constexpr bool takesFocusOnPress = true;
    static constexpr bool restoresArrowOnLeave = false;

    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);

    HWND parentWindow() const { return parent; }
    void lookChanged() { invalidate(); }
    void activate();
    void applyAutoWidth(const Gdiplus::Graphics& graphics);
    void placeInParent();
    std::unique_ptr<Gdiplus::Bitmap> render() const;
    void drawFocusRectangle(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& shape, ArgbColor color) const;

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
    ArgbColor textHoverColor;
    ArgbColor textPressedColor;
    bool alwaysOutlined = false;
    bool focusRectangle = false;
    int dpi;
    int paddingX = 10;
    int cornerWidth = 30;
    int inset = 1;
    bool bitmapValid = false;
    float captionWidth = -1.0f;  // measured once: the caption and its font never change
    bool positioned = false;
    bool bold;
};

}  // namespace webinstaller
