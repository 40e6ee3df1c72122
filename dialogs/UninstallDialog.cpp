#include "dialogs/UninstallDialog.h"

#include "dialogs/DialogTexts.h"
#include "dialogs/UninstallMessages.h"
#include "dialogs/WindowPlacement.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/AccessibleName.h"
#include "webinstaller/DpiUtils.h"

windowing::MessageMap<UninstallDialog> UninstallDialog::messageMap() {
    static constexpr windowing::MessageEntry<UninstallDialog> entries[] = {
        {WM_INITDIALOG, &UninstallDialog::onInitDialog},
        {WM_DESTROY, &UninstallDialog::onDestroy},
        {WM_KEYUP, &UninstallDialog::onKeyUp},
        {WM_CLOSE, &UninstallDialog::onClose},
        {WM_UNINSTALL_PROGRESS, &UninstallDialog::onProgressMessage},
        {WM_UNINSTALL_FINISHED, &UninstallDialog::onFinishedMessage},
        {WM_UNINSTALL_INCOMPLETE, &UninstallDialog::onIncompleteMessage},
    };
    return windowing::MessageMap<UninstallDialog>(entries,
                                                  &windowing::chained<DialogFrame<UninstallDialog>, UninstallDialog>);
}

UninstallDialog::UninstallDialog() = default;

UninstallDialog::~UninstallDialog() = default;

void UninstallDialog::postProgress(int percent) {
    notifications.post(WM_UNINSTALL_PROGRESS, static_cast<WPARAM>(percent));
}

void UninstallDialog::postFinished() { notifications.post(WM_UNINSTALL_FINISHED, 0); }

void UninstallDialog::postIncomplete() { notifications.post(WM_UNINSTALL_INCOMPLETE, 0); }

void UninstallDialog::setTryAgainAction(std::function<void()> action) { tryAgainAction = std::move(action); }

std::wstring UninstallDialog::statusText() const { return statusLabel ? statusLabel->getText() : std::wstring(); }

std::wstring UninstallDialog::percentageText() const {
    return percentLabel ? percentLabel->getText() : std::wstring();
}

HWND UninstallDialog::progressBarWindow() const { return progressBar ? progressBar->hwnd() : nullptr; }

HWND UninstallDialog::doneButtonWindow() const { return doneButton ? doneButton->hwnd() : nullptr; }

std::wstring UninstallDialog::detailsText() const { return detailsLabel ? detailsLabel->getText() : std::wstring(); }

HWND UninstallDialog::statusLabelWindow() const { return statusLabel ? statusLabel->hwnd() : nullptr; }

HWND UninstallDialog::detailsLabelWindow() const { return detailsLabel ? detailsLabel->hwnd() : nullptr; }

HWND UninstallDialog::tryAgainButtonWindow() const { return tryAgainButton ? tryAgainButton->hwnd() : nullptr; }

HWND UninstallDialog::closeButtonWindow() const { return closeButton ? closeButton->hwnd() : nullptr; }

LRESULT UninstallDialog::onInitDialog(UINT, WPARAM, LPARAM, bool&) {
    DpiUtils::disableDialogDpiScaling(hwnd());
    setReadingDirection(LocalizationEngine::instance().isRightToLeft());
    const int dpi = DpiUtils::getDpiForWindow(hwnd());
    titleText = localText("UninstallTitle");
    layOut(dpi);
    createControls(dpi);
    backdrop.load(isRightToLeft());

    const RECT& size = layout.dialogRect;
    SetWindowPos(hwnd(), nullptr, 0, 0, size.right - size.left, size.bottom - size.top, SWP_NOZORDER | SWP_NOMOVE);
    centerWindow(hwnd());
    setAccessibleName(hwnd(), titleText);

    setAccessibleNames();
    focusCycle.focusCurrent();
    followSystemLook();

    // The worker may have reported before this window existed; the dialog catches up now.
    for (const NotificationPort::Notification& notification : notifications.open(hwnd())) {
        if (notification.message == WM_UNINSTALL_PROGRESS) {
            showProgress(static_cast<int>(notification.wParam));
        } else if (notification.message == WM_UNINSTALL_FINISHED) {
            showFinished();
        } else if (notification.message == WM_UNINSTALL_INCOMPLETE) {
            showIncomplete();
        }
    }
    return 0;
}

LRESULT UninstallDialog::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    notifications.close();
    destroyControls();
    return 0;
}

bool UninstallDialog::isFinished() const { return stage == Stage::Finished; }

LRESULT UninstallDialog::onKeyUp(UINT, WPARAM key, LPARAM lParam, bool&) {
    if (!keyReleaseActs(key, lParam)) {
        return 0;
    }
    switch (key) {
    case VK_TAB:
        focusCycle.advance();
        break;
    case VK_ESCAPE:
        if (isFinished()) {
            EndDialog(IDOK);
        } else if (stage == Stage::Incomplete) {
            EndDialog(IDCANCEL);
        }
        break;
    case VK_SPACE:
        if (GetFocus() == progressBar->hwnd()) {
            announceProgress();
        }
        break;
    default:
        break;
    }
    return 0;
}

LRESULT UninstallDialog::onClose(UINT, WPARAM, LPARAM, bool&) {
    // Nothing closes the dialog while the uninstall runs; once it has ended, Alt+F4 and the
    // taskbar's Close end it as Done or Close does.
    if (isFinished()) {
        EndDialog(IDOK);
    } else if (stage == Stage::Incomplete) {
        EndDialog(IDCANCEL);
    }
    return 0;
}

LRESULT UninstallDialog::onProgressMessage(UINT, WPARAM percent, LPARAM, bool&) {
    BringWindowToTop(hwnd());
    showProgress(static_cast<int>(percent));
    return 0;
}

LRESULT UninstallDialog::onFinishedMessage(UINT, WPARAM, LPARAM, bool&) {
    BringWindowToTop(hwnd());
    showFinished();
    return 0;
}

LRESULT UninstallDialog::onIncompleteMessage(UINT, WPARAM, LPARAM, bool&) {
    BringWindowToTop(hwnd());
    showIncomplete();
    return 0;
}
