#pragma once

// Every colour a dialog and its controls draw with, in one record: the program's own dark look,
// or, under a High Contrast theme, the user's system colours without glow or tinted artwork.

#include "webinstaller/ColorScheme.h"

#include <windows.h>

#include <optional>

namespace webinstaller {

struct ButtonLook {
    ColorScheme colors;
    ArgbColor textHover;
    ArgbColor textPressed;
    ArgbColor focusColor;
    // High Contrast buttons always show their outline, and show focus as a dotted rectangle.
    bool outlined;
    bool focusRectangle;

    bool operator==(const ButtonLook&) const = default;
};

struct CaptionColors {
    ArgbColor brightGlyph;  // title and glyphs of the active window
    ArgbColor dimGlyph;     // inactive window, disabled part
    ArgbColor hotGlyph;
    ArgbColor hotPressedGlyph;
    ArgbColor closeHot;
    ArgbColor closeHotPressed;
    ArgbColor minimizeHot;
    ArgbColor minimizeHotPressed;

    bool operator==(const CaptionColors&) const = default;
};

struct DialogLook {
    bool highContrast;
    ArgbColor background;
    ArgbColor titleText;
    ArgbColor headingText;  // the line that says what happens
    ArgbColor bodyText;     // the explanation below it
    ArgbColor accentText;   // the percentage
    ArgbColor linkText;
    ArgbColor linkBackground;
    COLORREF barFill;
    COLORREF barTrack;
    COLORREF barTrackOutline;
    // The outline around a focused control that draws no focus look of its own (the bar).
    ArgbColor focusMark;
    ButtonLook primaryButton;
    ButtonLook secondaryButton;
    CaptionColors caption;
    bool drawGlow;
    // Artwork drawn in this one colour instead of its own.
    std::optional<ArgbColor> artworkColor;

    bool operator==(const DialogLook&) const = default;
};

DialogLook standardDialogLook();
// Built from GetSysColor at the time of the call.
DialogLook highContrastDialogLook();
// The look the dialogs should have now.
DialogLook currentDialogLook();

ArgbColor systemArgb(int colorIndex);

}  // namespace webinstaller
