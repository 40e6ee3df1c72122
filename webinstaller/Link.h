#pragma once

// Clickable underlined text inside a label; the left mouse button opens its target with the
// shell. Unlike buttons and labels, a link paints its own window.

#include "webinstaller/ColorScheme.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/PressableControl.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

namespace webinstaller {

class Link : public windowing::WindowImpl<Link>, public PressableControl<Link> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoLink";
    static windowing::MessageMap<Link> messageMap();

    // Created 100 x 50 at (x, y) in the label window; the first paint fits it to its text.
    Link(HWND parent, const wchar_t* text, const wchar_t* target, int x, int y, int fontSize);

    const std::wstring& getText() const { return text; }
    const std::wstring& getTarget() const { return target; }

private:
    friend class PressableControl<Link>;
    // The keyboard never opens a link; only the left mouse button does.
    static constexpr bool activatesFromKeyboard = false;
    static constexpr bool takesFocusOnPress = false;
    static constexpr bool restoresArrowOnLeave = true;

    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);

    HWND parentWindow() const { return parent; }
    void lookChanged() { invalidate(); }
    void activate() { open(); }
    void renderOnce(const Gdiplus::Graphics& measuring);
    void invalidate();
    void open();

    std::unique_ptr<Gdiplus::SolidBrush> textBrush;
    std::unique_ptr<Gdiplus::SolidBrush> backgroundBrush;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    HWND parent;
    std::wstring text;
    std::wstring target;
    bool rendered = false;
    int fontSize;
};

}  // namespace webinstaller
