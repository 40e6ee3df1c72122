#pragma once

// The system colours of the two High Contrast themes most users pick, and a scope that makes
// the process see one of them with High Contrast on. Wine never reports High Contrast itself,
// so the scope answers for the system; the colours are real system colours (SetSysColors).

#include "webinstaller/HighContrast.h"

#include <windows.h>

#include <array>
#include <cstdint>

namespace highcontrast {

constexpr std::array<int, 8> paletteIndexes{COLOR_WINDOW,        COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT,
                                            COLOR_HIGHLIGHT,     COLOR_HIGHLIGHTTEXT, COLOR_HOTLIGHT, COLOR_GRAYTEXT};

struct Palette {
    const char* name;
    std::array<COLORREF, 8> colors;  // in the order of paletteIndexes
};

// White on black, as "High Contrast Black"; black on white, as "High Contrast White".
inline const Palette blackPalette{"Black",
                                  {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                                   RGB(0x1A, 0xEB, 0xFF), RGB(0, 0, 0), RGB(255, 255, 0), RGB(0x3F, 0xF2, 0x3F)}};
inline const Palette whitePalette{"White",
                                  {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                   RGB(0x37, 0x00, 0x6E), RGB(255, 255, 255), RGB(0, 0, 0x9F), RGB(0x60, 0, 0)}};

inline void setSystemColors(const std::array<COLORREF, 8>& colors) {
    SetSysColors(static_cast<int>(paletteIndexes.size()), paletteIndexes.data(), colors.data());
}

inline void setHighContrast(bool on) {
    webinstaller::setHighContrastDetectorForTesting([on] { return on; });
}

inline std::uint32_t argbOf(COLORREF color) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// Puts the system colours and the system's own High Contrast answer back when it ends.
class SystemColorsRestorer {
public:
    SystemColorsRestorer() {
        for (size_t index = 0; index < paletteIndexes.size(); ++index) {
            saved[index] = GetSysColor(paletteIndexes[index]);
        }
    }
    ~SystemColorsRestorer() {
        webinstaller::setHighContrastDetectorForTesting({});
        setSystemColors(saved);
    }
    SystemColorsRestorer(const SystemColorsRestorer&) = delete;
    SystemColorsRestorer& operator=(const SystemColorsRestorer&) = delete;

private:
    std::array<COLORREF, 8> saved{};
};

}  // namespace highcontrast
