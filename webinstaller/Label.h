#pragma once

// A block of text of fixed width that wraps onto as many lines as it needs. The label renders
// its lines into `bitmap`, which the owning dialog draws at (x, y, width, height). Placeholders
// "{LINK-n}" in the text become link controls placed on the rendered line; the line breaker
// sees a masked copy of each link's text, the window's name its display text.

#include "webinstaller/ColorScheme.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/Link.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

namespace webinstaller {

struct LinkSpec {
    std::wstring text;    // what the link shows
    std::wstring target;  // what it opens
};

class Label : public windowing::WindowImpl<Label> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoLabel";
    static windowing::MessageMap<Label> messageMap();

    // Sizes and position arrive already scaled. The label is laid out at once, so it has its
    // bitmap and height when the constructor returns.
    Label(HWND parent, const std::wstring& text, int fontSize, int x, int y, int width, ArgbColor textColor, int dpi,
          bool bold, std::vector<LinkSpec> linkSpecs = {});

    // Lays the new text out and repaints the label's rectangle in the parent.
    void setText(const std::wstring& text, const std::vector<LinkSpec>& linkSpecs);

    // Renders the same text again in a new colour, for instance when High Contrast changes.
    void setTextColor(ArgbColor color);

    // The text as laid out, placeholders replaced by the links' masked texts.
    const std::wstring& getText() const { return text; }
    // The text as the user sees it, links with their display texts: the label's accessible name.
    const std::wstring& getShownText() const { return shownText; }
    const std::vector<std::shared_ptr<Link>>& getLinks() const { return links; }
    int getLineHeight() const { return lineHeight; }
    int getLineCount() const { return static_cast<int>(lines.size()); }
    const std::vector<std::wstring>& getLines() const { return lines; }

    // The current rendering and its rectangle in the parent's client area, read by the dialog.
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    int x;
    int y;
    int width;
    int height = 0;

private:
    struct PlacedLink {
        std::wstring target;
        std::wstring displayText;
        std::wstring maskedText;  // letters only, so that the line breaker keeps it whole
    };

    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT onEraseBackground(UINT, WPARAM wParam, LPARAM, bool&);

    std::vector<PlacedLink> replaceLinkPlaceholders();
    void layOut(const std::vector<PlacedLink>& placedLinks);
    void drawLineWithLinks(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const std::wstring& line, int top,
                           const std::vector<PlacedLink>& placedLinks);
    void destroyLinks();

    std::unique_ptr<Gdiplus::SolidBrush> textBrush;
    HWND parent;
    std::wstring text;
    std::wstring shownText;
    std::vector<std::shared_ptr<Link>> links;
    std::vector<LinkSpec> linkSpecs;
    std::vector<PlacedLink> laidOutLinks;
    ArgbColor textColor;
    bool bold;
    int fontSize;
    int windowHeight;
    int lineHeight = 0;
    int inkWidth = 0;  // from the start, how far the widest line is drawn
    std::vector<std::wstring> lines;
};

}  // namespace webinstaller
