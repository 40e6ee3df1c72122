#include "webinstaller/DialogLook.h"

#include "webinstaller/HighContrast.h"

namespace webinstaller {

namespace {

ButtonLook standardButton(const ColorScheme& colors) {
    return ButtonLook{colors, colors.buttonText, colors.buttonText, focusOutlineColor, false, false};
}

}  // namespace

ArgbColor systemArgb(int colorIndex) {
    const COLORREF color = GetSysColor(colorIndex);
    return 0xFF000000u | (static_cast<ArgbColor>(GetRValue(color)) << 16) |
           (static_cast<ArgbColor>(GetGValue(color)) << 8) | GetBValue(color);
}

DialogLook standardDialogLook() {
    DialogLook look{};
    look.highContrast = false;
    look.background = dialogBackgroundColor;
    look.titleText = 0xFFFFFFFF;
    look.headingText = PrimaryColors.labelText;
    look.bodyText = SecondaryColors.labelText;
    look.accentText = focusOutlineColor;
    look.linkText = 0xFF0000FF;
    look.linkBackground = 0xFF000000;
    look.barFill = RGB(100, 180, 250);
    look.barTrack = RGB(143, 143, 143);
    look.barTrackOutline = look.barTrack;
    look.focusMark = focusOutlineColor;
    look.primaryButton = standardButton(PrimaryColors);
    look.secondaryButton = standardButton(SecondaryColors);
    look.caption = CaptionColors{0xFFFFFFFF, 0xFF7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF,
                                 0xFFE81123, 0xFFF16F7A, 0xFF4E4D53, 0xFF656469};
    look.drawGlow = true;
    return look;
}

DialogLook highContrastDialogLook() {
    const ArgbColor window = systemArgb(COLOR_WINDOW);
    const ArgbColor windowText = systemArgb(COLOR_WINDOWTEXT);
    const ArgbColor highlight = systemArgb(COLOR_HIGHLIGHT);
    const ArgbColor highlightText = systemArgb(COLOR_HIGHLIGHTTEXT);
    const ArgbColor hotTrack = systemArgb(COLOR_HOTLIGHT);
    const ArgbColor grayText = systemArgb(COLOR_GRAYTEXT);
    const ArgbColor buttonText = systemArgb(COLOR_BTNTEXT);

    // Hover takes the selection colours, a press the hyperlink colour with the window colour on
    // it: both pairs are chosen by the theme to be read against each other.
    const ColorScheme buttonColors{windowText, buttonText, systemArgb(COLOR_BTNFACE), highlight, hotTrack, buttonText};
    const ButtonLook button{buttonColors, highlightText, window, buttonText, true, true};

    DialogLook look{};
    look.highContrast = true;
    look.background = window;
    look.titleText = windowText;
    look.headingText = windowText;
    look.bodyText = windowText;
    look.accentText = windowText;
    look.linkText = hotTrack;
    look.linkBackground = window;
    look.barFill = GetSysColor(COLOR_HIGHLIGHT);
    look.barTrack = GetSysColor(COLOR_WINDOW);
    look.barTrackOutline = GetSysColor(COLOR_WINDOWTEXT);
    look.focusMark = highlight;
    look.primaryButton = button;
    look.secondaryButton = button;
    look.caption = CaptionColors{windowText, grayText, highlightText, window, highlight, hotTrack, highlight, hotTrack};
    look.drawGlow = false;
    look.artworkColor = windowText;
    return look;
}

DialogLook currentDialogLook() { return isHighContrastOn() ? highContrastDialogLook() : standardDialogLook(); }

}  // namespace webinstaller
