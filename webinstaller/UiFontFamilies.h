#pragma once

// "Segoe UI" as font families of the program's own, made from copies of the installed regular
// and bold faces. GDI+ finds an installed family by name only through its list of every
// installed family, which it builds at first use by opening each font: under Wine that costs
// hundreds of milliseconds before the first window where many fonts are installed. Copies of
// the two faces cost the same whatever else is installed, and draw the same glyphs.
// A copy is used only while the loaded language's texts need no glyph from a linked font:
// whether GDI+ falls back to other fonts for a family of its own is not something to count on.

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <mutex>
#include <string>

inline constexpr wchar_t uiFontFaceName[] = L"Segoe UI";

// Lives as long as GDI+ runs (UiEnvironment holds it); the copies are made at first use.
class UiFontFamilies {
public:
    UiFontFamilies();
    ~UiFontFamilies();

    UiFontFamilies(const UiFontFamilies&) = delete;
    UiFontFamilies& operator=(const UiFontFamilies&) = delete;

    // The family for a Gdiplus::FontStyle combination; nullptr without a live instance, when
    // the installed face could not be copied or lacks a character of the loaded language's
    // texts: the caller then looks "Segoe UI" up by name.
    static const Gdiplus::FontFamily* forStyle(int style);

    struct CopiedFace;

private:
    const Gdiplus::FontFamily* familyFor(int style);

    std::mutex mutex;
    bool copied = false;
    std::unique_ptr<CopiedFace> regular;
    std::unique_ptr<CopiedFace> bold;
    // The language whose texts were last checked against the faces.
    std::string checkedLanguage;
    bool facesCoverTexts = false;
};
