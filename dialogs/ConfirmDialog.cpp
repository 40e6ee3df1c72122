#include "dialogs/ConfirmDialog.h"

#include "common/StringUtils.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/WindowPlacement.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/AccessibleName.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/DpiUtils.h"

#include <algorithm>
#include <tuple>

namespace {

// An accessible name: the parts a screen reader reads, comma separated.
std::wstring accessibleName(const std::vector<std::wstring>& parts) { return joinStrings(parts, L","); }

}  // namespace

windowing::MessageMap<ConfirmDialog> ConfirmDialog::messageMap() {
    static constexpr windowing::MessageEntry<ConfirmDialog> entries[] = {
        {WM_INITDIALOG, &ConfirmDialog::onInitDialog},
        {WM_DESTROY, &ConfirmDialog::onDestroy},
        {WM_SETFOCUS, &ConfirmDialog::onSetFocus},
        {WM_KEYUP, &ConfirmDialog::onKeyUp},
        {WM_CLOSE, &ConfirmDialog::onClose},
    };
    return windowing::MessageMap<ConfirmDialog>(entries, &windowing::chained<DialogFrame<ConfirmDialog>, ConfirmDialog>);
}

ConfirmDialog::ConfirmDialog(const ConfirmDialogParams& params)
    : content(params.content), actionText(params.actionText), isExeInstall(params.isExeInstall) {
    // The MSI explanation is longer; the block moves up to keep room for it.
    if (!isExeInstall) {
        titleRect.top = 42;
        contentRect.top = 75;
        buttonMargins.bottom = 10;
    }
    at96 = GeometryAt96{dialogRect, titleRect, contentRect, buttonMargins, buttonSize, buttonGap};
}

ConfirmDialog::~ConfirmDialog() = default;

HWND ConfirmDialog::actionButtonWindow() const { return actionButton ? actionButton->hwnd() : nullptr; }

HWND ConfirmDialog::cancelButtonWindow() const { return cancelButton ? cancelButton->hwnd() : nullptr; }

LRESULT ConfirmDialog::onInitDialog(UINT, WPARAM, LPARAM, bool&) {
    DpiUtils::disableDialogDpiScaling(hwnd());
    setReadingDirection(LocalizationEngine::instance().isRightToLeft());
    build(DpiUtils::getDpiForWindow(hwnd()));
    SetWindowPos(hwnd(), nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    growToFitButtons();
    centerWindow(hwnd());
    focusCycle.focusCurrent();
    // Taskbar and screen readers read the window text; the caption bar paints the title itself.
    setAccessibleName(hwnd(), localText("UninstallConfirmTitle"));
    return 0;
}

void ConfirmDialog::build(int dpi) {
    dialogRect = at96.dialogRect;
    titleRect = at96.titleRect;
    contentRect = at96.contentRect;
    buttonMargins = at96.buttonMargins;
    buttonSize = at96.buttonSize;
    buttonGap = at96.buttonGap;
    dialogRect = DpiUtils::scaleRect(dialogRect, dpi);
    fontSizes = makeFontSizes(dpi);

    captionBar = std::make_unique<CaptionBar>(hwnd(), dpi, 32, fontSizes.extraSmall, false, false);
    captionBar->setTitle(localText("UninstallConfirmTitle"));
    createLabels(dpi);
    createButtons(dpi);
    widenForLongCaptions();
    focusCycle.replaceTargets({actionButton->hwnd(), cancelButton->hwnd()});
    if (accessibilityIsReady()) {
        annotate();
    }
    followSystemLook();
}

void ConfirmDialog::annotate() {
    screenReader = std::make_unique<ScreenReaderHelper>();
    // The role says "button"; how to activate it is the default action, not part of the name.
    for (const HWND button : {actionButton->hwnd(), cancelButton->hwnd()}) {
        screenReader->describeButton(button, localText("ControlTypeButton"), localText("ButtonAccDescription"));
    }
    screenReader->setLocalizedControlType(hwnd(), L"");
}

void ConfirmDialog::applyDpi(int dpi) {
    // The controls are made anew at the new scale before the old ones go, so that the focus
    // moves from an old control straight to its successor and never rests on the dialog. The
    // place in the focus order, focused or not (the dialog may be inactive), and what the
    // action button is called stay as they were.
    focusCycle.follow(GetFocus());
    const bool focused = focusIsInside();
    const std::wstring actionName = accessibleNameOf(actionButton->hwnd());
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    const auto retired = std::make_tuple(std::move(titleLabel), std::move(contentLabel), std::move(actionButton),
                                         std::move(cancelButton));

    build(dpi);
    setAccessibleName(actionButton->hwnd(), actionName);
    if (focused) {
        focusCycle.focusCurrent();
    }
}

void ConfirmDialog::widenForLongCaptions() {
    // The buttons keep the side margin of the text above them; a long caption widens the
    // dialog (as far as the work area allows) instead of reaching its edge.
    cancelButton->fitToCaption();
    actionButton->fitToCaption();
    clientWidthForButtons =
        titleRect.left + actionButton->width + buttonGap + cancelButton->width + buttonMargins.right;
    RECT window{};
    RECT client{};
    GetWindowRect(hwnd(), &window);
    GetClientRect(hwnd(), &client);
    const int frame = (window.right - window.left) - client.right;
    const int wanted = clientWidthForButtons + frame;
    if (wanted <= dialogRect.right - dialogRect.left) {
        return;
    }
    dialogRect.right = dialogRect.left + std::max<int>(dialogRect.right - dialogRect.left, std::min(wanted, workAreaWidth()));
}

int ConfirmDialog::workAreaWidth() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        return GetSystemMetrics(SM_CXSCREEN);
    }
    return monitor.rcWork.right - monitor.rcWork.left;
}

void ConfirmDialog::growToFitButtons() {
    // The frame of the shown window may differ from the one the estimate saw (its borders
    // follow the scale): what is still missing is added now.
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int missing = clientWidthForButtons - client.right;
    if (missing <= 0) {
        return;
    }
    RECT window{};
    GetWindowRect(hwnd(), &window);
    const int width = std::min<int>(window.right - window.left + missing, workAreaWidth());
    SetWindowPos(hwnd(), nullptr, 0, 0, width, window.bottom - window.top, SWP_NOZORDER | SWP_NOMOVE);
}

void ConfirmDialog::applyLook() {
    titleLabel->setTextColor(look.headingText);
    contentLabel->setTextColor(look.bodyText);
    actionButton->setLook(look.primaryButton);
    cancelButton->setLook(look.secondaryButton);
}

void ConfirmDialog::createLabels(int dpi) {
    titleRect = LabelPlacement{DpiUtils::scale(titleRect.left, dpi), DpiUtils::scale(titleRect.top, dpi),
                               DpiUtils::scale(titleRect.right, dpi)};
    titleLabel = std::make_shared<webinstaller::Label>(hwnd(), localText("UninstallConfirmLabel"), fontSizes.medium,
                                                       titleRect.left, titleRect.top, titleRect.right - titleRect.left,
                                                       PrimaryColors.labelText, dpi, true);

    contentRect = LabelPlacement{DpiUtils::scale(contentRect.left, dpi), DpiUtils::scale(contentRect.top, dpi),
                                 DpiUtils::scale(contentRect.right, dpi)};
    contentLabel = std::make_shared<webinstaller::Label>(hwnd(), content, fontSizes.small, contentRect.left,
                                                         contentRect.top, contentRect.right - contentRect.left,
                                                         SecondaryColors.labelText, dpi, false);
}

void ConfirmDialog::createButtons(int dpi) {
    buttonSize = SIZE{DpiUtils::scale(buttonSize.cx, dpi), DpiUtils::scale(buttonSize.cy, dpi)};
    buttonMargins = Margins{DpiUtils::scale(buttonMargins.right, dpi), DpiUtils::scale(buttonMargins.bottom, dpi)};
    buttonGap = DpiUtils::scale(buttonGap, dpi);

    cancelButton = std::make_shared<webinstaller::Button>(hwnd(), localText("CancelButtonText"), fontSizes.medium,
                                                          SecondaryColors, buttonSize.cx, buttonSize.cy, dpi, false);
    cancelButton->marginRight = buttonMargins.right;
    cancelButton->marginBottom = buttonMargins.bottom;
    cancelButton->anchorRight = true;
    cancelButton->anchorBottom = true;
    cancelButton->autoWidth = true;
    cancelButton->drawBorder = true;
    ShowWindow(cancelButton->hwnd(), SW_SHOW);
    setAccessibleName(cancelButton->hwnd(), localText("CancelButtonText"));

    actionButton = std::make_shared<webinstaller::Button>(hwnd(), actionText, fontSizes.medium, PrimaryColors,
                                                          buttonSize.cx, buttonSize.cy, dpi, false);
    actionButton->marginRight = cancelButton->width + buttonMargins.right + buttonGap;
    actionButton->marginBottom = buttonMargins.bottom;
    actionButton->anchorRight = true;
    actionButton->anchorBottom = true;
    actionButton->autoWidth = true;
    actionButton->drawBorder = false;
    ShowWindow(actionButton->hwnd(), SW_SHOW);
    // The first focus lands here, so its name reads the whole dialog.
    setAccessibleName(actionButton->hwnd(), accessibleName({localText("UninstallConfirmLabel"), content, actionText}));

    cancelButton->setCallbacks([this] { EndDialog(IDCANCEL); },
                               [this](int newWidth) {
                                   // The action button keeps its gap to Cancel, whatever Cancel's caption
                                   // and whichever of the two painted first.
                                   actionButton->marginRight = buttonGap + buttonMargins.right + newWidth;
                                   actionButton->invalidate();
                               });
    actionButton->setCallbacks([this] { EndDialog(IDOK); }, [](int) {});
}

LRESULT ConfirmDialog::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    destroyControls();
    return 0;
}

void ConfirmDialog::destroyControls() {
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    titleLabel->DestroyWindow();
    contentLabel->DestroyWindow();
    actionButton->DestroyWindow();
    cancelButton->DestroyWindow();
}

LRESULT ConfirmDialog::onSetFocus(UINT, WPARAM lostFocus, LPARAM, bool& handled) {
    if (reinterpret_cast<HWND>(lostFocus) == cancelButton->hwnd()) {
        // Once the user has moved on, the action button is read by its caption only.
        setAccessibleName(actionButton->hwnd(), actionText);
    }
    // The frame moves the focus on.
    handled = false;
    return 0;
}

void ConfirmDialog::paintContent(Gdiplus::Graphics& graphics, const RECT& client) {
    drawControl(graphics, *titleLabel, client);
    drawControl(graphics, *contentLabel, client);
    drawControl(graphics, *actionButton, client);
    drawControl(graphics, *cancelButton, client);
}

LRESULT ConfirmDialog::onKeyUp(UINT, WPARAM key, LPARAM lParam, bool&) {
    if (!keyReleaseActs(key, lParam)) {
        return 0;
    }
    if (key == VK_TAB) {
        focusCycle.advance();
    } else if (key == VK_ESCAPE) {
        EndDialog(IDCANCEL);
    }
    return 0;
}

LRESULT ConfirmDialog::onClose(UINT, WPARAM, LPARAM, bool&) {
    // Alt+F4 and the system menu's Close mean the same as Cancel.
    EndDialog(IDCANCEL);
    return 0;
}
