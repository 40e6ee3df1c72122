#include "dialogs/ConfirmDialog.h"

#include "common/StringUtils.h"
#include "dialogs/WindowPlacement.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/Composition.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/FramelessCaption.h"

namespace {

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

// An accessible name: the parts a screen reader reads, comma separated.
std::wstring accessibleName(const std::vector<std::wstring>& parts) { return joinStrings(parts, L","); }

}  // namespace

windowing::MessageMap<ConfirmDialog> ConfirmDialog::messageMap() {
    static constexpr windowing::MessageEntry<ConfirmDialog> entries[] = {
        {WM_INITDIALOG, &ConfirmDialog::onInitDialog},
        {WM_DESTROY, &ConfirmDialog::onDestroy},
        {WM_ACTIVATE, &ConfirmDialog::onActivate},
        {WM_SETFOCUS, &ConfirmDialog::onSetFocus},
        {WM_PAINT, &ConfirmDialog::onPaint},
        {WM_ERASEBKGND, &ConfirmDialog::onEraseBackground},
        {WM_NCCALCSIZE, &ConfirmDialog::onNcCalcSize},
        {WM_NCHITTEST, &ConfirmDialog::onNcHitTest},
        {WM_NCACTIVATE, &ConfirmDialog::onNcActivate},
        {WM_KEYUP, &ConfirmDialog::onKeyUp},
        {WM_MOUSEMOVE, &ConfirmDialog::onMouseMove},
        {WM_NCMOUSEMOVE, &ConfirmDialog::onNcMouseMove},
        {WM_NCLBUTTONDOWN, &ConfirmDialog::onNcLeftButtonDown},
        {WM_NCLBUTTONUP, &ConfirmDialog::onNcLeftButtonUp},
        {WM_NCMOUSELEAVE, &ConfirmDialog::onNcMouseLeave},
        {WM_CLOSE, &ConfirmDialog::onClose},
    };
    return windowing::MessageMap<ConfirmDialog>(entries);
}

ConfirmDialog::ConfirmDialog(const ConfirmDialogParams& params)
    : content(params.content), actionText(params.actionText), isExeInstall(params.isExeInstall) {
    // The MSI explanation is longer; the block moves up to keep room for it.
    if (!isExeInstall) {
        titleRect.top = 42;
        contentRect.top = 75;
        buttonMargins.bottom = 10;
    }
}

ConfirmDialog::~ConfirmDialog() = default;

HWND ConfirmDialog::actionButtonWindow() const { return actionButton ? actionButton->hwnd() : nullptr; }

HWND ConfirmDialog::cancelButtonWindow() const { return cancelButton ? cancelButton->hwnd() : nullptr; }

LRESULT ConfirmDialog::onInitDialog(UINT, WPARAM, LPARAM, bool&) {
    const int dpi = DpiUtils::getDpiForWindow(hwnd());
    dialogRect = DpiUtils::scaleRect(dialogRect, dpi);
    fontSizes = makeFontSizes(dpi);

    captionBar = std::make_unique<CaptionBar>(hwnd(), dpi, 32, fontSizes.extraSmall, false, false);
    captionBar->setTitle(text("UninstallConfirmTitle"));

    createLabels(dpi);
    createButtons(dpi);

    SetWindowPos(hwnd(), nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    centerWindow(hwnd());
    SetFocus(actionButton->hwnd());

    screenReader = std::make_unique<ScreenReaderHelper>();
    screenReader->setLocalizedControlType(actionButton->hwnd(), text("ControlTypeButton"));
    screenReader->setLocalizedControlType(cancelButton->hwnd(), text("ControlTypeButton"));
    // Taskbar and screen readers read the window text; the caption bar paints the title itself.
    SetWindowTextW(hwnd(), text("UninstallConfirmTitle").c_str());
    screenReader->setLocalizedControlType(hwnd(), L"");
    return 0;
}

void ConfirmDialog::createLabels(int dpi) {
    titleRect = LabelPlacement{DpiUtils::scale(titleRect.left, dpi), DpiUtils::scale(titleRect.top, dpi),
                               DpiUtils::scale(titleRect.right, dpi)};
    titleLabel = std::make_shared<webinstaller::Label>(hwnd(), text("UninstallConfirmLabel"), fontSizes.medium,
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

    const std::wstring buttonType = text("ControlTypeButton");
    const std::wstring activationHint = text("ButtonAccDescription");

    cancelButton = std::make_shared<webinstaller::Button>(hwnd(), text("CancelButtonText"), fontSizes.medium,
                                                          SecondaryColors, buttonSize.cx, buttonSize.cy, dpi, false);
    cancelButton->marginRight = buttonMargins.right;
    cancelButton->marginBottom = buttonMargins.bottom;
    cancelButton->anchorRight = true;
    cancelButton->anchorBottom = true;
    cancelButton->autoWidth = true;
    cancelButton->drawBorder = true;
    ShowWindow(cancelButton->hwnd(), SW_SHOW);
    SetWindowTextW(cancelButton->hwnd(),
                   accessibleName({text("CancelButtonText"), buttonType, activationHint}).c_str());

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
    SetWindowTextW(actionButton->hwnd(), accessibleName({text("UninstallConfirmLabel"), content, actionText,
                                                         buttonType, activationHint})
                                             .c_str());

    cancelButton->setCallbacks([this] { EndDialog(IDCANCEL); },
                               [this](int newWidth) {
                                   // The action button keeps its gap to Cancel, whatever Cancel's caption.
                                   actionButton->marginRight = buttonGap + buttonMargins.right + newWidth;
                               });
    actionButton->setCallbacks([this] { EndDialog(IDOK); }, [](int) {});
}

LRESULT ConfirmDialog::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    titleLabel->DestroyWindow();
    contentLabel->DestroyWindow();
    actionButton->DestroyWindow();
    cancelButton->DestroyWindow();
    return 0;
}

LRESULT ConfirmDialog::onActivate(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    captionBar->invalidate();
    defaultWindowProc(message, wParam, lParam);
    return 0;
}

void ConfirmDialog::toggleFocusIndex() { focusIndex = focusIndex == 0 ? 1 : 0; }

void ConfirmDialog::focusNamedButton() { SetFocus(focusIndex == 0 ? actionButton->hwnd() : cancelButton->hwnd()); }

LRESULT ConfirmDialog::onSetFocus(UINT, WPARAM lostFocus, LPARAM, bool&) {
    const HWND previous = reinterpret_cast<HWND>(lostFocus);
    if (previous == actionButton->hwnd()) {
        toggleFocusIndex();
        focusNamedButton();
    } else if (previous != cancelButton->hwnd()) {
        // The focus came from elsewhere: it goes back where the cycle stands.
        focusNamedButton();
    } else {
        // Once the user has moved on, the action button is read by its own name only.
        SetWindowTextW(actionButton->hwnd(),
                       accessibleName({actionText, text("ControlTypeButton"), text("ButtonAccDescription")}).c_str());
        toggleFocusIndex();
        SetFocus(actionButton->hwnd());
    }
    return 0;
}

LRESULT ConfirmDialog::onPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        Gdiplus::Graphics graphics(&backBuffer.forClient(client));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush background{Gdiplus::Color(dialogBackgroundColor)};
        graphics.FillRectangle(&background, 0, 0, client.right, client.bottom);
        drawComposited(graphics, *titleLabel);
        drawComposited(graphics, *contentLabel);
        drawComposited(graphics, *actionButton);
        drawComposited(graphics, *cancelButton);
        captionBar->paint(graphics);
        graphics.Flush();
        backBuffer.present(dc);
    }
    EndPaint(hwnd(), &paint);
    return 0;
}

LRESULT ConfirmDialog::onEraseBackground(UINT, WPARAM, LPARAM, bool&) { return 1; }

LRESULT ConfirmDialog::onNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    return extendClientOverCaption(hwnd(), static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
}

POINT ConfirmDialog::toClient(LPARAM screenPoint) const {
    POINT point{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
    ScreenToClient(hwnd(), &point);
    return point;
}

LRESULT ConfirmDialog::onNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    const LRESULT result = defaultWindowProc(message, wParam, lParam);
    if (result == HTNOWHERE) {
        return result;
    }
    // The painted strip drags the window; below it everything is client area.
    return toClient(lParam).y < captionBar->getHeight() ? HTCAPTION : HTCLIENT;
}

LRESULT ConfirmDialog::onNcActivate(UINT message, WPARAM wParam, LPARAM, bool&) {
    captionBar->setActive(wParam != 0);
    captionBar->invalidate();
    return defaultWindowProc(message, wParam, 0);
}

LRESULT ConfirmDialog::onKeyUp(UINT, WPARAM key, LPARAM, bool&) {
    if (key == VK_TAB) {
        toggleFocusIndex();
        focusNamedButton();
    } else if (key == VK_ESCAPE) {
        EndDialog(IDCANCEL);
    }
    return 0;
}

LRESULT ConfirmDialog::onMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    if (captionBar->getHotPart() != CaptionBar::NoPart) {
        captionBar->setPressed(false);
        captionBar->setHotPart(CaptionBar::NoPart);
        captionBar->invalidate();
    }
    defaultWindowProc(message, wParam, lParam);
    return 0;
}

LRESULT ConfirmDialog::onNcMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    TRACKMOUSEEVENT tracking{};
    tracking.cbSize = sizeof(tracking);
    tracking.dwFlags = TME_NONCLIENT | TME_LEAVE;
    tracking.hwndTrack = hwnd();
    TrackMouseEvent(&tracking);
    captionBar->hitTest(toClient(lParam));
    defaultWindowProc(message, wParam, lParam);
    return 0;
}

LRESULT ConfirmDialog::onNcLeftButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    if (captionBar->getHotPart() != CaptionBar::NoPart) {
        captionBar->setPressed(true);
        captionBar->invalidate();
    } else {
        // Starts dragging the window.
        defaultWindowProc(message, wParam, lParam);
    }
    return 0;
}

LRESULT ConfirmDialog::onNcLeftButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    const int part = captionBar->activePart();
    captionBar->setPressed(false);
    captionBar->invalidate();
    if (part == CaptionBar::NoPart) {
        defaultWindowProc(message, wParam, lParam);
    } else if (part == CaptionBar::ClosePart) {
        EndDialog(IDCANCEL);
    }
    return 0;
}

LRESULT ConfirmDialog::onNcMouseLeave(UINT, WPARAM, LPARAM, bool&) {
    captionBar->setPressed(false);
    captionBar->setHotPart(CaptionBar::NoPart);
    captionBar->invalidate();
    return 0;
}

LRESULT ConfirmDialog::onClose(UINT, WPARAM, LPARAM, bool&) {
    // Alt+F4 and the system menu's Close mean the same as Cancel.
    EndDialog(IDCANCEL);
    return 0;
}
