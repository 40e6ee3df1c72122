#pragma once

// How wide a line of text is once shaped and ordered, from Uniscribe, the engine GDI's text
// output shapes with, without drawing it. The shaping tables read from the font stay in the
// cache from one line to the next, which is what makes measuring many candidate lines cheap.

#include <windows.h>
#include <usp10.h>

#include <optional>
#include <string>

class ShapedTextWidth {
public:
    ShapedTextWidth() = default;
    ~ShapedTextWidth();
    ShapedTextWidth(const ShapedTextWidth&) = delete;
    ShapedTextWidth& operator=(const ShapedTextWidth&) = delete;

    // `dc` has the font selected, the same font on every call. Read right to left. Nothing when
    // Uniscribe cannot tell, for example when the font lacks a script of the text.
    std::optional<float> width(HDC dc, const std::wstring& text);

private:
    SCRIPT_CACHE cache = nullptr;
};
