#include "dialogs/UninstallDialog.h"

#include "common/StringUtils.h"
#include "dialogs/KeyForwarding.h"
#include "dialogs/WindowPlacement.h"
#include "localization/LocalizationEngine.h"
#include "dialogs/UninstallMessages.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/Composition.h"
#include "webinstaller/ArtworkDrawing.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/GlowBitmap.h"
#include "webinstaller/PngResource.h"

namespace {

constexpr ArgbColor percentageColor = 0xFF64B4FA;
constexpr COLORREF barFillColor = RGB(100, 180, 250);
constexpr COLORREF barTrackColor = RGB(143, 143, 143);

// The glows are drawn at this size and stretched over the client area.
constexpr int glowWidth = 400;
constexpr int glowHeight = 354;
constexpr GlowSpec progressGlowSpots[] = {
    {0x640353A8, 0.82f, -100, -170, 800, 340},
    {0x64875AE0, 0.7f, 20, -170, 600, 450},
};
constexpr GlowSpec finishedGlowSpots[] = {
    {0x827C9A46, 0.82f, -100, -170, 800, 340},
    {0x82BC9619, 0.7f, 20, -170, 600, 450},
};

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

std::wstring percentText(int percent) { return std::to_wstring(percent) + L"%"; }

std::wstring replaced(std::wstring text, const std::wstring& placeholder, const std::wstring& value) {
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// The window's own visibility, whether or not its dialog is shown yet.
bool isShown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void drawImageInto(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& rect) {
    if (image != nullptr) {
        graphics.DrawImage(image, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                           static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top));
    }
}

}  // namespace

windowing::MessageMap<UninstallDialog> UninstallDialog::messageMap() {
    static constexpr windowing::MessageEntry<UninstallDialog> entries[] = {
        {WM_INITDIALOG, &UninstallDialog::onInitDialog},
        {WM_DESTROY, &UninstallDialog::onDestroy},
        {WM_KEYUP, &UninstallDialog::onKeyUp},
        {WM_CLOSE, &UninstallDialog::onClose},
        {WM_UNINSTALL_PROGRESS, &UninstallDialog::onProgressMessage},
        {WM_UNINSTALL_FINISHED, &UninstallDialog::onFinishedMessage},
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

std::wstring UninstallDialog::statusText() const { return statusLabel ? statusLabel->getText() : std::wstring(); }

std::wstring UninstallDialog::percentageText() const {
    return percentLabel ? percentLabel->getText() : std::wstring();
}

HWND UninstallDialog::progressBarWindow() const { return progressBar ? progressBar->hwnd() : nullptr; }

HWND UninstallDialog::doneButtonWindow() const { return doneButton ? doneButton->hwnd() : nullptr; }

LRESULT UninstallDialog::onInitDialog(UINT, WPARAM, LPARAM, bool&) {
    const int dpi = DpiUtils::getDpiForWindow(hwnd());
    titleOrigin = DpiUtils::scalePoint(titleOrigin, dpi);
    dialogRect = DpiUtils::scaleRect(dialogRect, dpi);
    fontSizes = makeFontSizes(dpi);
    imageRect = DpiUtils::scaleRect(imageRect, dpi);

    createControls(dpi);
    createArtwork();

    SetWindowPos(hwnd(), nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    centerWindow(hwnd());
    SetWindowTextW(hwnd(), text("UninstallTitle").c_str());

    screenReader = std::make_unique<ScreenReaderHelper>();
    screenReader->setLiveSetting(statusLabel->hwnd());
    screenReader->setLiveSetting(progressBar->hwnd());
    screenReader->setLocalizedControlType(hwnd(), L"");
    setAccessibleNames();
    // Exactly one of the two is shown at any time.
    focusCycle.setTargets({progressBar->hwnd(), doneButton->hwnd()});
    focusCycle.focusCurrent();
    followSystemLook();

    // The worker may have reported before this window existed; the dialog catches up now.
    for (const NotificationPort::Notification& notification : notifications.open(hwnd())) {
        if (notification.message == WM_UNINSTALL_PROGRESS) {
            showProgress(static_cast<int>(notification.wParam));
        } else if (notification.message == WM_UNINSTALL_FINISHED) {
            showFinished();
        }
    }
    return 0;
}

void UninstallDialog::createControls(int dpi) {
    statusRect = LabelPlacement{DpiUtils::scale(statusRect.left, dpi), DpiUtils::scale(statusRect.top, dpi),
                                DpiUtils::scale(statusRect.right, dpi)};
    statusLabel = std::make_shared<webinstaller::Label>(hwnd(), text("UninstallingText"), fontSizes.large,
                                                        statusRect.left, statusRect.top,
                                                        statusRect.right - statusRect.left, PrimaryColors.labelText,
                                                        dpi, true);

    percentRect = LabelPlacement{DpiUtils::scale(percentRect.left, dpi), DpiUtils::scale(percentRect.top, dpi),
                                 DpiUtils::scale(percentRect.right, dpi)};
    percentLabel = std::make_shared<webinstaller::Label>(hwnd(), percentText(0), fontSizes.large, percentRect.left,
                                                         percentRect.top, percentRect.right - percentRect.left,
                                                         percentageColor, dpi, true);

    progressRect = DpiUtils::scaleRect(progressRect, dpi);
    const int corner = DpiUtils::scale(4, dpi);
    progressBar = std::make_shared<webinstaller::ProgressBar>(
        hwnd(), barFillColor, barTrackColor, 0, 100, 0, progressRect.right - progressRect.left,
        progressRect.bottom - progressRect.top, corner, corner, progressRect.left, progressRect.top);
    // The bar is the focus target while the uninstall runs: Space asks it for the progress.
    forwardKeysToParent(progressBar->hwnd());

    doneButton = std::make_shared<webinstaller::Button>(hwnd(), text("UninstallFinishButton"), fontSizes.medium,
                                                        PrimaryColors, DpiUtils::scale(60, dpi),
                                                        DpiUtils::scale(32, dpi), dpi, false);
    doneButton->marginRight = DpiUtils::scale(20, dpi);
    doneButton->marginBottom = DpiUtils::scale(20, dpi);
    doneButton->anchorRight = true;
    doneButton->anchorBottom = true;
    doneButton->autoWidth = true;
    // The scheme's border is transparent: only the focus outline shows.
    doneButton->drawBorder = true;
    ShowWindow(doneButton->hwnd(), SW_HIDE);
    doneButton->setCallbacks([this] { EndDialog(IDOK); }, [](int) {});
}

void UninstallDialog::createArtwork() {
    progressGlow = createGlowBitmap(glowWidth, glowHeight, progressGlowSpots[0], progressGlowSpots[1]);
    finishedGlow = createGlowBitmap(glowWidth, glowHeight, finishedGlowSpots[0], finishedGlowSpots[1]);
    progressImage = loadPngResource(IDR_PROGRESS_IMAGE);
    finishedImage = loadPngResource(IDR_FINISHED_IMAGE);
}

void UninstallDialog::applyLook() {
    statusLabel->setTextColor(look.headingText);
    percentLabel->setTextColor(look.accentText);
    progressBar->setColors(look.barFill, look.barTrack, look.barTrackOutline);
    doneButton->setLook(look.primaryButton);
}

void UninstallDialog::setAccessibleNames() {
    SetWindowTextW(progressBar->hwnd(),
                   joinStrings({text("UninstallingText"), percentText(0), text("ProgressInitialAnnouncement")}, L",")
                       .c_str());
    SetWindowTextW(doneButton->hwnd(), joinStrings({text("UninstallFinishText"), text("UninstallFinishButton"),
                                                    text("ControlTypeButton"), text("ButtonAccDescription")},
                                                   L",")
                                           .c_str());
}

LRESULT UninstallDialog::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    notifications.close();
    // Annotations are cleared while their windows still exist.
    screenReader.reset();
    percentLabel->DestroyWindow();
    statusLabel->DestroyWindow();
    doneButton->DestroyWindow();
    progressBar->DestroyWindow();
    return 0;
}

bool UninstallDialog::isFinished() const { return isShown(doneButton->hwnd()); }

void UninstallDialog::paintContent(Gdiplus::Graphics& graphics, const RECT& client) {
    // The artwork is scaled down from its full size; smooth sampling keeps its thin lines whole.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const bool finished = isFinished();
    const RECT wholeClient{0, 0, client.right, client.bottom};
    if (look.drawGlow) {
        drawImageInto(graphics, (finished ? finishedGlow : progressGlow).get(), wholeClient);
    }
    drawArtwork(graphics, (finished ? finishedImage : progressImage).get(), imageRect, look.artworkColor);
    if (finished) {
        drawComposited(graphics, *doneButton);
    }

    const std::wstring title = text("UninstallTitle");
    const auto titleFont = createUiFont(fontSizes.extraSmall, Gdiplus::FontStyleRegular);
    Gdiplus::SolidBrush titleBrush{Gdiplus::Color(look.titleText)};
    Gdiplus::StringFormat nearAligned;
    nearAligned.SetAlignment(Gdiplus::StringAlignmentNear);
    graphics.DrawString(title.c_str(), static_cast<INT>(title.size()), titleFont.get(),
                        Gdiplus::PointF(static_cast<Gdiplus::REAL>(titleOrigin.x),
                                        static_cast<Gdiplus::REAL>(titleOrigin.y)),
                        &nearAligned, &titleBrush);

    drawComposited(graphics, *statusLabel);
    if (isShown(percentLabel->hwnd())) {
        drawComposited(graphics, *percentLabel);
    }
}

LRESULT UninstallDialog::onKeyUp(UINT, WPARAM key, LPARAM, bool&) {
    switch (key) {
    case VK_TAB:
        focusCycle.advance();
        break;
    case VK_ESCAPE:
        if (isFinished()) {
            EndDialog(IDOK);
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

void UninstallDialog::announceProgress() {
    const std::wstring announcement =
        replaced(text("ProgressBarUpdate"), L"{CURRENT_PERCENTAGE}", std::to_wstring(progressBar->getValue()));
    SetWindowTextW(progressBar->hwnd(), announcement.c_str());
    // Screen readers speak the bar's new name when told that it changed.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, progressBar->hwnd(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT UninstallDialog::onClose(UINT, WPARAM, LPARAM, bool& handled) {
    // Nothing closes the dialog while the uninstall runs.
    handled = !isFinished();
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

void UninstallDialog::showProgress(int percent) {
    progressBar->setValue(percent);
    // The label shows what was reported, even a value the bar refused.
    percentLabel->setText(percentText(percent), {});
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void UninstallDialog::showFinished() {
    statusLabel->setText(text("UninstallFinishText"), {});
    ShowWindow(progressBar->hwnd(), SW_HIDE);
    ShowWindow(percentLabel->hwnd(), SW_HIDE);
    ShowWindow(doneButton->hwnd(), SW_SHOW);
    focusCycle.focusCurrent();
    InvalidateRect(hwnd(), nullptr, TRUE);
}
