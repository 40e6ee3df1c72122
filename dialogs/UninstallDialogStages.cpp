#include "dialogs/UninstallDialog.h"

#include "common/StringUtils.h"
#include "dialogs/DialogTexts.h"

#include <algorithm>

namespace {

void showOrHide(HWND window, bool shown) { ShowWindow(window, shown ? SW_SHOW : SW_HIDE); }

// A label's new top; its window follows, so that screen readers find it where it is drawn.
void moveLabelTo(webinstaller::Label& label, int top) {
    label.y = top;
    SetWindowPos(label.hwnd(), nullptr, label.x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void UninstallDialog::showProgress(int percent) {
    const int previous = progressBar->getValue();
    progressBar->setValue(percent);
    // The label shows what was reported, even a value the bar refused.
    // The label and the bar repaint their own places; the rest of the dialog stays as it is.
    percentLabel->setText(percentText(percent), {});
    // One announcement per step: a refused or repeated value tells the user nothing new.
    if (progressBar->getValue() != previous && stage == Stage::Running) {
        if (screenReader) {
            screenReader->setValue(progressBar->hwnd(), percentText(progressBar->getValue()));
        }
        announceLiveRegion(progressBar->hwnd(), progressAnnouncement());
    }
}

void UninstallDialog::showFinished() {
    if (stage != Stage::Running) {
        return;
    }
    stage = Stage::Finished;
    statusLabel->setText(localText("UninstallFinishText"), {});
    announceLiveRegion(statusLabel->hwnd(), statusLabel->getText());
    focusStageTarget(doneButton->hwnd());
    showControlsOfStage();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void UninstallDialog::showIncomplete() {
    if (stage != Stage::Running) {
        return;
    }
    stage = Stage::Incomplete;
    statusLabel->setText(localText("UninstallIncompleteText"), {});
    detailsLabel->setText(localText("UninstallIncompleteDetails"), {});
    placeIncompleteTexts();
    announceLiveRegion(statusLabel->hwnd(), joinStrings({statusLabel->getText(), detailsLabel->getText()}, L","));
    focusStageTarget(tryAgainButton->hwnd());
    showControlsOfStage();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void UninstallDialog::placeIncompleteTexts() {
    const int blockHeight = statusLabel->height + layout.detailsGap + detailsLabel->height;
    const int top = std::min<int>(layout.status.top, layout.incompleteTextsBottom - blockHeight);
    moveLabelTo(*statusLabel, top);
    moveLabelTo(*detailsLabel, top + statusLabel->height + layout.detailsGap);
    artworkRect = layout.artworkAbove(top);
    backdrop.invalidate();
}

void UninstallDialog::tryAgain() {
    if (stage != Stage::Incomplete) {
        return;
    }
    stage = Stage::Running;
    statusLabel->setText(localText("UninstallingText"), {});
    moveLabelTo(*statusLabel, layout.status.top);
    artworkRect = layout.image;
    backdrop.invalidate();
    progressBar->setValue(0);
    percentLabel->setText(percentText(0), {});
    if (screenReader) {
        screenReader->setValue(progressBar->hwnd(), percentText(0));
    }
    setAccessibleNames();
    announceLiveRegion(statusLabel->hwnd(), statusLabel->getText());
    focusStageTarget(progressBar->hwnd());
    showControlsOfStage();
    InvalidateRect(hwnd(), nullptr, TRUE);
    if (tryAgainAction) {
        tryAgainAction();
    }
}

// The stage's first control is shown and focused before the others go: hiding the focused
// control first would pass the focus through the dialog, and a screen reader would read the
// dialog's name over the news. An inactive dialog focuses it once it is activated.
void UninstallDialog::focusStageTarget(HWND target) {
    ShowWindow(target, SW_SHOW);
    if (focusIsInside()) {
        focusCycle.focusTarget(target);
    } else {
        focusCycle.select(target);
    }
}

void UninstallDialog::showControlsOfStage() {
    const bool running = stage == Stage::Running;
    const bool incomplete = stage == Stage::Incomplete;
    showOrHide(progressBar->hwnd(), running);
    showOrHide(percentLabel->hwnd(), running);
    showOrHide(doneButton->hwnd(), stage == Stage::Finished);
    showOrHide(detailsLabel->hwnd(), incomplete);
    showOrHide(tryAgainButton->hwnd(), incomplete);
    showOrHide(closeButton->hwnd(), incomplete);
}
