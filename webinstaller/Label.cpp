#include "webinstaller/Label.h"

#include "common/ScopedHandles.h"
#include "logging/Log.h"
#include "webinstaller/AccessibleName.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/LineBreaker.h"
#include "webinstaller/ReadingDirection.h"
#include "webinstaller/RightToLeftLine.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <utility>

namespace webinstaller {

namespace {

std::wstring maskNonLetters(const std::wstring& text) {
    std::wstring masked = text;
    for (wchar_t& character : masked) {
        if (!std::iswalpha(character)) {
            character = L'X';
        }
    }
    return masked;
}

std::wstring withoutLeadingSpaces(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

void drawTextAt(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font, float left, int top,
                const Gdiplus::StringFormat& format, const Gdiplus::Brush& brush) {
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                        Gdiplus::PointF(left, static_cast<Gdiplus::REAL>(top)), &format, &brush);
}

}  // namespace

windowing::MessageMap<Label> Label::messageMap() {
    static constexpr windowing::MessageEntry<Label> entries[] = {
        {WM_CREATE, &Label::onCreate},
        {WM_ERASEBKGND, &Label::onEraseBackground},
    };
    return windowing::MessageMap<Label>(entries);
}

Label::Label(HWND parent, const std::wstring& text, int fontSize, int x, int y, int width, ArgbColor textColor,
             int dpi, bool bold, std::vector<LinkSpec> linkSpecs)
    : x(x),
      y(y),
      width(width),
      parent(parent),
      text(text),
      linkSpecs(std::move(linkSpecs)),
      textColor(textColor),
      bold(bold),
      fontSize(fontSize),
      windowHeight(DpiUtils::scale(20, dpi)) {
    // The window shows nothing itself; it sits where the text is drawn so that the links,
    // its children, line up with the text.
    Create(parent, RECT{x, y, x + width, y + windowHeight}, text.c_str(), WS_CHILD | WS_VISIBLE);
}

LRESULT Label::onCreate(UINT, WPARAM, LPARAM, bool&) {
    textBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(textColor));
    layOut(replaceLinkPlaceholders());
    setAccessibleName(hwnd(), shownText);
    return 0;
}

LRESULT Label::onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) { return wParam != 0; }

void Label::setText(const std::wstring& newText, const std::vector<LinkSpec>& newLinkSpecs) {
    const int previousInkWidth = inkWidth;
    const int previousHeight = height;
    text = newText;
    linkSpecs = newLinkSpecs;
    layOut(replaceLinkPlaceholders());
    setAccessibleName(hwnd(), shownText);
    InvalidateRect(hwnd(), nullptr, TRUE);
    // Only where the old or the new text is drawn: lines start at the label's start, and in a
    // mirrored parent its logical coordinates are mirrored as the label's place is. A short
    // text such as a percentage then repaints a little of the dialog, not its width.
    const RECT inParent{x, y, x + std::max(previousInkWidth, inkWidth), y + std::max(previousHeight, height)};
    InvalidateRect(parent, &inParent, TRUE);
}

void Label::setTextColor(ArgbColor color) {
    // A dialog gives its look to labels just made in the same colours: nothing to lay out again.
    if (color == textColor) {
        return;
    }
    textColor = color;
    textBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(textColor));
    // The text already holds the links' masked texts, so the last placement is laid out again.
    layOut(std::vector<PlacedLink>(laidOutLinks));
    InvalidateRect(hwnd(), nullptr, TRUE);
    const RECT inParent{x, y, x + width, y + height};
    InvalidateRect(parent, &inParent, TRUE);
}

std::vector<Label::PlacedLink> Label::replaceLinkPlaceholders() {
    std::vector<PlacedLink> placedLinks;
    // A masked copy is as long as its display text, so both strings keep the same positions.
    shownText = text;
    for (size_t index = 0; index < linkSpecs.size(); ++index) {
        const std::wstring placeholder = L"{LINK-" + std::to_wstring(index) + L"}";
        const size_t position = text.find(placeholder);
        if (position == std::wstring::npos) {
            continue;
        }
        PlacedLink placed{linkSpecs[index].target, linkSpecs[index].text, maskNonLetters(linkSpecs[index].text)};
        text.replace(position, placeholder.size(), placed.maskedText);
        shownText.replace(position, placeholder.size(), placed.displayText);
        placedLinks.push_back(std::move(placed));
    }
    return placedLinks;
}

void Label::layOut(const std::vector<PlacedLink>& placedLinks) {
    destroyLinks();
    laidOutLinks = placedLinks;
    if (text.empty()) {
        // Nothing to draw: no bitmap, and no drawing surface that could refuse anti-aliasing.
        lines.clear();
        height = 0;
        inkWidth = 0;
        bitmap.reset();
        return;
    }

    common::UniqueMemoryDc measuringDc;
    {
        const common::WindowDc windowDc(hwnd());
        measuringDc.reset(CreateCompatibleDC(windowDc.get()));
    }
    Gdiplus::Graphics measuring(measuringDc.get());
    const auto font = createUiFont(fontSize, uiFontStyle(bold));
    const Gdiplus::StringFormat* measureFormat = Gdiplus::StringFormat::GenericDefault();

    lineHeight = static_cast<int>(measureText(measuring, text, *font, measureFormat).Height);
    const bool rightToLeft = isMirrored(parent);
    if (rightToLeft && !placedLinks.empty()) {
        // GDI orders and shapes a right-to-left line only as a whole, so where a link lands in
        // it is not known: its text is shown, but it cannot be clicked.
        LOG_ERROR("Links in right-to-left text are shown as plain text");
    }
    std::optional<RightToLeftMeasure> rightToLeftMeasure;
    if (rightToLeft) {
        rightToLeftMeasure.emplace(*font);
    }
    const auto measure = [&](const std::wstring& candidate) {
        return rightToLeft ? rightToLeftMeasure->width(candidate)
                           : textWidthFromStart(measuring, candidate, *font, false, measureFormat);
    };
    lines = breakLines(text, width, measure);
    height = lineHeight * static_cast<int>(lines.size());
    float widestLine = 0.0f;
    for (const std::wstring& line : lines) {
        widestLine = std::max(widestLine, measure(line));
    }
    // Glyphs may reach a little past their advance; half a line's height covers them.
    inkWidth = std::min(width, static_cast<int>(std::ceil(widestLine)) + lineHeight / 2);

    if (rightToLeft && placedLinks.empty()) {
        // All lines in one pass of GDI's text output, with one surface and one font.
        bitmap = renderRightToLeftLines(lines, *font, Gdiplus::Color(textColor), width, lineHeight);
        if (bitmap) {
            return;
        }
    }
    bitmap = createArgbBitmap(width, height);
    Gdiplus::Graphics graphics(bitmap.get());
    if (!enableAntiAliasing(graphics)) {
        LOG_ERROR("Anti-Aliasing failed");
    }
    enableGreyscaleText(graphics);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int top = static_cast<int>(index) * lineHeight;
        drawLineWithLinks(graphics, *font, lines[index], top, placedLinks);
    }
    graphics.Flush();

    // Links are children of this window and clipped by it, so it must reach down to the
    // last line that can hold one.
    if (!links.empty() && height > windowHeight) {
        SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Label::drawLineWithLinks(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const std::wstring& line, int top,
                              const std::vector<PlacedLink>& placedLinks) {
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    const Gdiplus::StringFormat* measureFormat = Gdiplus::StringFormat::GenericDefault();

    if (isMirrored(parent)) {
        std::wstring shown = line;
        for (const PlacedLink& placed : placedLinks) {
            const size_t found = shown.find(placed.maskedText);
            if (found != std::wstring::npos) {
                shown.replace(found, placed.maskedText.size(), placed.displayText);
            }
        }
        drawTextFromStart(graphics, shown, font, *textBrush, Gdiplus::PointF(0.0f, static_cast<Gdiplus::REAL>(top)),
                          static_cast<float>(width), true, &format);
        return;
    }

    bool lineHasLink = false;
    for (const PlacedLink& placed : placedLinks) {
        lineHasLink = lineHasLink || line.find(placed.maskedText) != std::wstring::npos;
    }
    if (!lineHasLink) {
        drawTextFromStart(graphics, line, font, *textBrush, Gdiplus::PointF(0.0f, static_cast<Gdiplus::REAL>(top)),
                          static_cast<float>(width), isMirrored(parent), &format);
        return;
    }

    size_t position = 0;
    float penX = 0.0f;
    for (const PlacedLink& placed : placedLinks) {
        const size_t found = line.find(placed.maskedText, position);
        if (found == std::wstring::npos) {
            continue;
        }
        if (found > position) {
            const std::wstring before = line.substr(position, found - position);
            drawTextAt(graphics, before, font, penX, top, format, *textBrush);
            penX += measureText(graphics, before, font, measureFormat).Width;
            position = found;
        }
        links.push_back(std::make_shared<Link>(hwnd(), placed.displayText.c_str(), placed.target.c_str(),
                                               static_cast<int>(penX), top, fontSize));
        penX += measureText(graphics, placed.displayText, font, measureFormat).Width;
        position += placed.displayText.size();
    }
    if (position < line.size()) {
        drawTextAt(graphics, withoutLeadingSpaces(line.substr(position)), font, penX, top, format, *textBrush);
    }
}

void Label::destroyLinks() {
    // A new layout places its own links; those of the previous one would cover the text.
    for (const auto& link : links) {
        link->DestroyWindow();
    }
    links.clear();
}

}  // namespace webinstaller
