#include "dialogs/CaptionBar.h"

#include "localization/LocalizationEngine.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/ReadingDirection.h"

namespace {

bool contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

CaptionBar::CaptionBar(HWND window, int dpi, int heightAt96, int fontSize, bool minimizeShown, bool minimizeEnabled)
    : window(window),
      minimizeEnabled(minimizeEnabled),
      minimizeShown(minimizeShown),
      height(DpiUtils::scale(heightAt96, dpi)),
      fontSize(static_cast<float>(fontSize)),
      textX(static_cast<float>(DpiUtils::scale(12, dpi))),
      textY(static_cast<float>(DpiUtils::scale(7, dpi))),
      glyphSize(DpiUtils::scale(10, dpi)),
      partWidth(DpiUtils::scale(40, dpi)) {
    glyphX = (partWidth - glyphSize) / 2;
    glyphY = (height - glyphSize) / 2;
    // Until the first paint the strip spans the client area as it is now.
    GetClientRect(window, &area);
    area.bottom = area.top + height;
}

void CaptionBar::setTitle(const std::wstring& text) {
    titleResolved = true;
    // Looked up once: a missing string table is reported once, not on every paint.
    title = text.empty() ? LocalizationEngine::instance().getString("AppNameText") : text;
}

RECT CaptionBar::partRect(int part) const {
    const int left = area.right - (part == MinimizePart ? 2 : 1) * partWidth;
    return RECT{left, area.top, left + partWidth, area.top + height};
}

int CaptionBar::hitTest(POINT clientPoint) {
    int part = NoPart;
    // The minimize area answers even while hidden, so that a press there neither drags nor acts.
    if (contains(partRect(MinimizePart), clientPoint)) {
        part = MinimizePart;
    } else if (contains(partRect(ClosePart), clientPoint)) {
        part = ClosePart;
    }
    if (part != hotPart) {
        pressed = false;
        hotPart = part;
        invalidate();
    }
    return part;
}

void CaptionBar::setPressed(bool isPressed) { pressed = isPressed; }

void CaptionBar::setHotPart(int part) { hotPart = part; }

void CaptionBar::setActive(bool isActive) { active = isActive; }

int CaptionBar::activePart() const {
    if (pressed && hotPart != NoPart && isEnabled(hotPart)) {
        return hotPart;
    }
    return NoPart;
}

void CaptionBar::invalidate() const {
    RECT strip{};
    GetClientRect(window, &strip);
    strip.bottom = strip.top + height;
    InvalidateRect(window, &strip, FALSE);
}

bool CaptionBar::isEnabled(int part) const {
    return part == MinimizePart ? minimizeEnabled : (part == ClosePart && closeEnabled);
}

bool CaptionBar::looksActive() const { return GetFocus() != nullptr && active; }

Gdiplus::Color CaptionBar::glyphColor(int part) const {
    if (!isEnabled(part)) {
        return Gdiplus::Color(colors.dimGlyph);
    }
    if (hotPart == part) {
        return Gdiplus::Color(pressed ? colors.hotPressedGlyph : colors.hotGlyph);
    }
    return Gdiplus::Color(looksActive() ? colors.brightGlyph : colors.dimGlyph);
}

Gdiplus::Color CaptionBar::partBackground(int part) const {
    if (hotPart != part) {
        return Gdiplus::Color(transparentColor);
    }
    if (part == ClosePart) {
        return Gdiplus::Color(pressed ? colors.closeHotPressed : colors.closeHot);
    }
    return Gdiplus::Color(pressed ? colors.minimizeHotPressed : colors.minimizeHot);
}

void CaptionBar::paint(Gdiplus::Graphics& graphics) {
    GetClientRect(window, &area);
    area.bottom = area.top + height;

    if (!titleResolved) {
        setTitle(title);
        titleResolved = true;
    }
    const std::wstring& shownTitle = title;
    // The bar is made anew for every DPI, so its font is made once.
    if (!font) {
        font = createUiFont(static_cast<int>(fontSize), Gdiplus::FontStyleRegular);
    }
    Gdiplus::SolidBrush titleBrush(Gdiplus::Color(looksActive() ? colors.brightGlyph : colors.dimGlyph));
    Gdiplus::StringFormat nearAligned;
    nearAligned.SetAlignment(Gdiplus::StringAlignmentNear);
    // Parts are hit-tested in the window's logical coordinates; when it is mirrored they are
    // drawn where the user sees them, the close part at the left.
    const bool mirrored = isMirrored(window);
    drawTextFromStart(graphics, shownTitle, *font, titleBrush, Gdiplus::PointF(textX, textY),
                      static_cast<float>(area.right), mirrored, &nearAligned);
    const auto onScreen = [&](RECT part) {
        if (mirrored) {
            const int left = mirroredLeft(part.left, part.right - part.left, area.right);
            part = RECT{left, part.top, left + partWidth, part.bottom};
        }
        return part;
    };

    if (minimizeShown) {
        const RECT part = onScreen(partRect(MinimizePart));
        if (minimizeEnabled) {
            Gdiplus::SolidBrush background(partBackground(MinimizePart));
            graphics.FillRectangle(&background, part.left, part.top, partWidth, height);
        }
        Gdiplus::SolidBrush glyph(glyphColor(MinimizePart));
        graphics.FillRectangle(&glyph, part.left + glyphX, glyphY + glyphSize / 2, glyphSize, 1);
    }

    const RECT close = onScreen(partRect(ClosePart));
    if (closeEnabled) {
        Gdiplus::SolidBrush background(partBackground(ClosePart));
        graphics.FillRectangle(&background, close.left, close.top, partWidth, height);
    }
    Gdiplus::Pen glyphPen(glyphColor(ClosePart), 1.0f);
    const int x0 = close.left + glyphX;
    const int y0 = close.top + glyphY + 1;
    const int extent = glyphSize - 1;
    graphics.DrawLine(&glyphPen, x0, y0, x0 + extent, y0 + extent);
    graphics.DrawLine(&glyphPen, x0, y0 + extent, x0 + extent, y0);
    graphics.Flush();
}
