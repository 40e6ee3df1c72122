#include "dialogs/UninstallDialog.h"

#include "dialogs/DialogTexts.h"
#include "dialogs/KeyForwarding.h"
#include "webinstaller/AccessibleName.h"
#include "webinstaller/ColorScheme.h"

#include <tuple>

namespace {

constexpr ArgbColor percentageColor = 0xFF64B4FA;
constexpr COLORREF barFillColor = RGB(100, 180, 250);
constexpr COLORREF barTrackColor = RGB(143, 143, 143);

// Sits at the bottom right, as wide as its caption needs.
void anchorBottomRight(webinstaller::Button& button, int marginRight, int marginBottom) {
    button.marginRight = marginRight;
    button.marginBottom = marginBottom;
    button.anchorRight = true;
    button.anchorBottom = true;
    button.autoWidth = true;
    // The scheme's border is transparent: only the focus outline shows.
    button.drawBorder = true;
    ShowWindow(button.hwnd(), SW_HIDE);
}

}  // namespace

void UninstallDialog::layOut(int dpi) {
    layout = UninstallLayout::at(dpi);
    artworkRect = layout.image;
}

void UninstallDialog::createControls(int dpi) {
    const UninstallLayout::LabelPlacement& status = layout.status;
    const UninstallLayout::LabelPlacement& percent = layout.percent;
    statusLabel = std::make_shared<webinstaller::Label>(hwnd(), localText("UninstallingText"),
                                                        layout.fontSizes.large, status.left, status.top,
                                                        status.width(), PrimaryColors.labelText, dpi, true);
    percentLabel = std::make_shared<webinstaller::Label>(hwnd(), percentText(0), layout.fontSizes.large, percent.left,
                                                         percent.top, percent.width(), percentageColor, dpi, true);

    const RECT& bar = layout.progress;
    progressBar = std::make_shared<webinstaller::ProgressBar>(hwnd(), barFillColor, barTrackColor, 0, 100, 0,
                                                              bar.right - bar.left, bar.bottom - bar.top,
                                                              layout.barCorner, layout.barCorner, bar.left, bar.top);
    progressBar->setFocusMarkMargin(bar.left - layout.focusMark.left);
    // The bar is the focus target while the uninstall runs: Space asks it for the progress.
    forwardKeysToParent(progressBar->hwnd());

    doneButton = std::make_shared<webinstaller::Button>(hwnd(), localText("UninstallFinishButton"),
                                                        layout.fontSizes.medium, PrimaryColors,
                                                        layout.doneButtonSize.cx, layout.doneButtonSize.cy, dpi, false);
    anchorBottomRight(*doneButton, layout.buttonMargin, layout.buttonMargin);
    doneButton->setCallbacks([this] { EndDialog(IDOK); }, [](int) {});
    createIncompleteControls(dpi);
    // Only the controls of the current stage are shown: the bar, Done, or Try again and Close.
    focusCycle.replaceTargets({progressBar->hwnd(), doneButton->hwnd(), tryAgainButton->hwnd(), closeButton->hwnd()});
}

void UninstallDialog::createIncompleteControls(int dpi) {
    const UninstallLayout::LabelPlacement& status = layout.status;
    detailsLabel = std::make_shared<webinstaller::Label>(hwnd(), localText("UninstallIncompleteDetails"),
                                                         layout.fontSizes.small, status.left, status.top,
                                                         status.width(), SecondaryColors.labelText, dpi, false);
    ShowWindow(detailsLabel->hwnd(), SW_HIDE);

    const SIZE buttonSize = layout.twoButtonSize;
    const int margin = layout.buttonMargin;
    const int gap = layout.buttonGap;
    closeButton = std::make_shared<webinstaller::Button>(hwnd(), localText("CloseButtonText"),
                                                         layout.fontSizes.medium, SecondaryColors, buttonSize.cx,
                                                         buttonSize.cy, dpi, false);
    anchorBottomRight(*closeButton, margin, margin);
    tryAgainButton = std::make_shared<webinstaller::Button>(hwnd(), localText("TryAgainButtonText"),
                                                            layout.fontSizes.medium, PrimaryColors, buttonSize.cx,
                                                            buttonSize.cy, dpi, false);
    anchorBottomRight(*tryAgainButton, closeButton->width + margin + gap, margin);

    // Closing keeps the program and the uninstall entry: the run ends without finishing.
    closeButton->setCallbacks([this] { EndDialog(IDCANCEL); },
                              [this, margin, gap](int newWidth) {
                                  // Try again keeps its gap to Close, whichever of the two painted first.
                                  tryAgainButton->marginRight = newWidth + margin + gap;
                                  tryAgainButton->invalidate();
                              });
    tryAgainButton->setCallbacks([this] { tryAgain(); }, [](int) {});
}

void UninstallDialog::destroyControls() {
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    percentLabel->DestroyWindow();
    statusLabel->DestroyWindow();
    doneButton->DestroyWindow();
    progressBar->DestroyWindow();
    detailsLabel->DestroyWindow();
    tryAgainButton->DestroyWindow();
    closeButton->DestroyWindow();
}

void UninstallDialog::applyDpi(int dpi) {
    // The controls are made anew at the new scale before the old ones go, so that the focus
    // moves from an old control straight to its successor and never rests on the dialog; the
    // new ones take over what the old ones showed and their place in the focus order.
    focusCycle.follow(GetFocus());
    const bool focused = focusIsInside();
    const std::wstring status = statusLabel->getText();
    const std::wstring percentage = percentLabel->getText();
    const int value = progressBar->getValue();
    const std::wstring statusName = accessibleNameOf(statusLabel->hwnd());
    const std::wstring barName = accessibleNameOf(progressBar->hwnd());
    const std::wstring doneName = accessibleNameOf(doneButton->hwnd());
    const std::wstring tryAgainName = accessibleNameOf(tryAgainButton->hwnd());
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    const auto retired = std::make_tuple(std::move(percentLabel), std::move(statusLabel), std::move(doneButton),
                                         std::move(progressBar), std::move(detailsLabel), std::move(tryAgainButton),
                                         std::move(closeButton));

    layOut(dpi);
    createControls(dpi);
    applyLook();  // which also drops the background layer drawn at the old scale
    statusLabel->setText(status, {});
    percentLabel->setText(percentage, {});
    progressBar->setValue(value);
    setAccessibleName(statusLabel->hwnd(), statusName);
    setAccessibleName(progressBar->hwnd(), barName);
    setAccessibleName(doneButton->hwnd(), doneName);
    setAccessibleName(tryAgainButton->hwnd(), tryAgainName);
    setCloseButtonName();
    if (stage == Stage::Incomplete) {
        placeIncompleteTexts();
    }
    showControlsOfStage();
    if (accessibilityIsReady()) {
        annotate();
    }
    if (focused) {
        focusCycle.focusCurrent();
    }
}

void UninstallDialog::applyLook() {
    backdrop.invalidate();
    statusLabel->setTextColor(look.headingText);
    percentLabel->setTextColor(look.accentText);
    progressBar->setColors(look.barFill, look.barTrack, look.barTrackOutline);
    doneButton->setLook(look.primaryButton);
    detailsLabel->setTextColor(look.bodyText);
    tryAgainButton->setLook(look.primaryButton);
    closeButton->setLook(look.secondaryButton);
}
