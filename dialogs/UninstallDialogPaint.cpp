/*
 * Paints the dialog's content in layers: the backdrop, the current stage's texts and buttons, and
 * the focus mark around the bar. Stage, layout, artwork place and look are only read here, so
 * whatever changes them must do so before asking for a repaint.
 */
#include "dialogs/UninstallDialog.h"

namespace {

// The window's own visibility, whether or not its dialog is shown yet.
bool isShown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

void UninstallDialog::paintContent(Gdiplus::Graphics& graphics, const RECT& client) {
    const bool finished = isFinished();
    // The backdrop goes first because everything after it is drawn on top. It gets artworkRect,
    // not layout.image, since the texts of an incomplete run may have shrunk the illustration.
    backdrop.copyInto(graphics, repaintArea(), client,
                      UninstallBackdrop::Scene{finished, isRightToLeft(), onScreen(artworkRect, client),
                                               layout.titleOrigin, layout.fontSizes.extraSmall, titleText, look});
    if (finished) {
        drawControl(graphics, *doneButton, client);
    } else if (stage == Stage::Incomplete) {
        drawControl(graphics, *tryAgainButton, client);
        drawControl(graphics, *closeButton, client);
        drawControl(graphics, *detailsLabel, client);
    }
    drawControl(graphics, *statusLabel, client);
    if (isShown(percentLabel->hwnd())) {
        drawControl(graphics, *percentLabel, client);
    }
    if (GetFocus() == progressBar->hwnd() && isShown(progressBar->hwnd())) {
        drawBarFocusMark(graphics, client);
    }
}

void UninstallDialog::drawBarFocusMark(Gdiplus::Graphics& graphics, const RECT& client) {
    const RECT mark = onScreen(layout.focusMark, client);
    const auto width = static_cast<Gdiplus::REAL>(layout.focusMarkWidth);
    // GDI+ centres a pen on its path, so the path is inset by half the pen width. A mark of 17,
    // 241, 389, 251 with a pen of 2 gives a path at 18, 242, sized 370 by 8, whose stroke stays
    // inside the mark.
    const Gdiplus::RectF outline(static_cast<Gdiplus::REAL>(mark.left) + width / 2,
                                 static_cast<Gdiplus::REAL>(mark.top) + width / 2,
                                 static_cast<Gdiplus::REAL>(mark.right - mark.left) - width,
                                 static_cast<Gdiplus::REAL>(mark.bottom - mark.top) - width);
    Gdiplus::Pen pen(Gdiplus::Color(look.focusMark), width);
    graphics.DrawRectangle(&pen, outline);
}
