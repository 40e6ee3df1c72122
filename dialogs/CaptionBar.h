#pragma once

// The dark strip at the top of the confirm dialog's client area: the title and the minimize and
// close parts, painted by the dialog itself because the system caption is turned into client area.

#include "webinstaller/DialogLook.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

class CaptionBar {
public:
    enum Part { NoPart = 0, MinimizePart = 1, ClosePart = 2 };

    // Sizes are given at 96 DPI and scaled here.
    CaptionBar(HWND window, int dpi, int heightAt96, int fontSize, bool minimizeShown, bool minimizeEnabled);

    void setTitle(const std::wstring& text);
    void setColors(const webinstaller::CaptionColors& newColors) { colors = newColors; }
    void paint(Gdiplus::Graphics& graphics);

    // The part under `clientPoint`; a change of the hot part clears the press and repaints.
    int hitTest(POINT clientPoint);
    void setPressed(bool isPressed);
    void setHotPart(int part);
    void setActive(bool isActive);
    // The part a release should act on: the hot part, if it was pressed and is enabled.
    int activePart() const;
    void invalidate() const;

    int getHeight() const { return height; }
    int getHotPart() const { return hotPart; }
    bool isPressed() const { return pressed; }
    RECT partRect(int part) const;

private:
    bool isEnabled(int part) const;
    Gdiplus::Color glyphColor(int part) const;
    Gdiplus::Color partBackground(int part) const;
    bool looksActive() const;

    HWND window;
    webinstaller::CaptionColors colors = webinstaller::standardDialogLook().caption;
    int hotPart = NoPart;
    bool pressed = false;
    bool active = true;
    bool minimizeEnabled;
    bool minimizeShown;
    bool closeEnabled = true;
    int height;
    RECT area{};
    float fontSize;
    std::unique_ptr<Gdiplus::Font> font;  // made at the first paint
    float textX;
    float textY;
    std::wstring title;
    bool titleResolved = false;
    int glyphSize;
    int partWidth;
    int glyphX;
    int glyphY;
};
