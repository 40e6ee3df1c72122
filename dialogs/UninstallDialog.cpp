#include "dialogs/UninstallDialog.h"

#include "common/StringUtils.h"
#include "dialogs/KeyForwarding.h"
#include "dialogs/WindowPlacement.h"
#include "localization/LocalizationEngine.h"
#include "dialogs/UninstallMessages.h"
#include "webinstaller/AccessibleName.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/ArtworkDrawing.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/GlowBitmap.h"
#include "webinstaller/PngResource.h"

#include <oleacc.h>

#include <algorithm>
#include <tuple>

namespace {

constexpr ArgbColor percentageColor = 0xFF64B4FA;
constexpr COLORREF barFillColor = RGB(100, 180, 250);
constexpr COLORREF barTrackColor = RGB(143, 143, 143);

// Geometry at 96 DPI, scaled for the dialog's DPI.
constexpr POINT titleOriginAt96{12, 7};
constexpr SIZE dialogSizeAt96{416, 274};
constexpr int labelLeftAt96 = 18;
constexpr int labelRightAt96 = 398;
constexpr int statusTopAt96 = 160;
constexpr int percentTopAt96 = 210;
// The status and the details of an incomplete run end this far above the buttons' row; they
// move up from the status line's place when they need more room.
constexpr int incompleteTextsBottomAt96 = 206;
constexpr int detailsGapAt96 = 6;
// Texts that reach up to the illustration make it smaller, down to this size; below it, it
// gives way to them altogether.
constexpr int smallestArtworkAt96 = 48;
constexpr int artworkGapAt96 = 8;
constexpr SIZE twoButtonSizeAt96{70, 32};
constexpr int buttonGapAt96 = 8;
constexpr int buttonMarginAt96 = 20;
constexpr RECT progressRectAt96{20, 244, 386, 248};
constexpr RECT imageRectAt96{260, 32, 360, 132};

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

// Screen readers read a live region's new name as soon as they are told that it changed.
void announceLiveRegion(HWND region, const std::wstring& name) {
    setAccessibleName(region, name);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, region, OBJID_CLIENT, CHILDID_SELF);
}

std::wstring replaced(std::wstring text, const std::wstring& placeholder, const std::wstring& value) {
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// The window's own visibility, whether or not its dialog is shown yet.
bool isShown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void showOrHide(HWND window, bool shown) { ShowWindow(window, shown ? SW_SHOW : SW_HIDE); }

// A label's new top; its window follows, so that screen readers find it where it is drawn.
void moveLabelTo(webinstaller::Label& label, int top) {
    label.y = top;
    SetWindowPos(label.hwnd(), nullptr, label.x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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
    titleText = text("UninstallTitle");
    layOut(dpi);
    createControls(dpi);
    createArtwork();

    SetWindowPos(hwnd(), nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    centerWindow(hwnd());
    setAccessibleName(hwnd(), titleText);

    annotate();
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

void UninstallDialog::layOut(int dpi) {
    titleOrigin = DpiUtils::scalePoint(titleOriginAt96, dpi);
    dialogRect = RECT{0, 0, DpiUtils::scale(dialogSizeAt96.cx, dpi), DpiUtils::scale(dialogSizeAt96.cy, dpi)};
    fontSizes = makeFontSizes(dpi);
    imageRect = DpiUtils::scaleRect(imageRectAt96, dpi);
    artworkRect = imageRect;
    smallestArtwork = DpiUtils::scale(smallestArtworkAt96, dpi);
    artworkGap = DpiUtils::scale(artworkGapAt96, dpi);
    statusRect = LabelPlacement{DpiUtils::scale(labelLeftAt96, dpi), DpiUtils::scale(statusTopAt96, dpi),
                                DpiUtils::scale(labelRightAt96, dpi)};
    percentRect = LabelPlacement{DpiUtils::scale(labelLeftAt96, dpi), DpiUtils::scale(percentTopAt96, dpi),
                                 DpiUtils::scale(labelRightAt96, dpi)};
    progressRect = DpiUtils::scaleRect(progressRectAt96, dpi);
    incompleteTextsBottom = DpiUtils::scale(incompleteTextsBottomAt96, dpi);
    detailsGap = DpiUtils::scale(detailsGapAt96, dpi);
    const int gap = DpiUtils::scale(3, dpi);
    focusMarkRect = RECT{progressRect.left - gap, progressRect.top - gap, progressRect.right + gap,
                         progressRect.bottom + gap};
    focusMarkWidth = DpiUtils::scale(2, dpi);
}

void UninstallDialog::createControls(int dpi) {
    statusLabel = std::make_shared<webinstaller::Label>(hwnd(), text("UninstallingText"), fontSizes.large,
                                                        statusRect.left, statusRect.top,
                                                        statusRect.right - statusRect.left, PrimaryColors.labelText,
                                                        dpi, true);
    percentLabel = std::make_shared<webinstaller::Label>(hwnd(), percentText(0), fontSizes.large, percentRect.left,
                                                         percentRect.top, percentRect.right - percentRect.left,
                                                         percentageColor, dpi, true);

    const int corner = DpiUtils::scale(4, dpi);
    progressBar = std::make_shared<webinstaller::ProgressBar>(
        hwnd(), barFillColor, barTrackColor, 0, 100, 0, progressRect.right - progressRect.left,
        progressRect.bottom - progressRect.top, corner, corner, progressRect.left, progressRect.top);
    progressBar->setFocusMarkMargin(progressRect.left - focusMarkRect.left);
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
    createIncompleteControls(dpi);
    // Only the controls of the current stage are shown: the bar, Done, or Try again and Close.
    focusCycle.replaceTargets({progressBar->hwnd(), doneButton->hwnd(), tryAgainButton->hwnd(), closeButton->hwnd()});
}

void UninstallDialog::createIncompleteControls(int dpi) {
    detailsLabel = std::make_shared<webinstaller::Label>(hwnd(), text("UninstallIncompleteDetails"), fontSizes.small,
                                                         statusRect.left, statusRect.top,
                                                         statusRect.right - statusRect.left,
                                                         SecondaryColors.labelText, dpi, false);
    ShowWindow(detailsLabel->hwnd(), SW_HIDE);

    const SIZE buttonSize{DpiUtils::scale(twoButtonSizeAt96.cx, dpi), DpiUtils::scale(twoButtonSizeAt96.cy, dpi)};
    const int margin = DpiUtils::scale(buttonMarginAt96, dpi);
    const int gap = DpiUtils::scale(buttonGapAt96, dpi);
    closeButton = std::make_shared<webinstaller::Button>(hwnd(), text("CloseButtonText"), fontSizes.medium,
                                                         SecondaryColors, buttonSize.cx, buttonSize.cy, dpi, false);
    closeButton->marginRight = margin;
    closeButton->marginBottom = margin;
    closeButton->anchorRight = true;
    closeButton->anchorBottom = true;
    closeButton->autoWidth = true;
    closeButton->drawBorder = true;
    ShowWindow(closeButton->hwnd(), SW_HIDE);

    tryAgainButton = std::make_shared<webinstaller::Button>(hwnd(), text("TryAgainButtonText"), fontSizes.medium,
                                                            PrimaryColors, buttonSize.cx, buttonSize.cy, dpi, false);
    tryAgainButton->marginRight = closeButton->width + margin + gap;
    tryAgainButton->marginBottom = margin;
    tryAgainButton->anchorRight = true;
    tryAgainButton->anchorBottom = true;
    tryAgainButton->autoWidth = true;
    tryAgainButton->drawBorder = true;
    ShowWindow(tryAgainButton->hwnd(), SW_HIDE);

    // Closing keeps the program and the uninstall entry: the run ends without finishing.
    closeButton->setCallbacks([this] { EndDialog(IDCANCEL); },
                              [this, margin, gap](int newWidth) {
                                  // Try again keeps its gap to Close, whichever of the two painted first.
                                  tryAgainButton->marginRight = newWidth + margin + gap;
                                  tryAgainButton->invalidate();
                              });
    tryAgainButton->setCallbacks([this] { tryAgain(); }, [](int) {});
}

void UninstallDialog::annotate() {
    using LiveSetting = ScreenReaderHelper::LiveSetting;
    screenReader = std::make_unique<ScreenReaderHelper>();
    // Each step waits for what is being read; the end of the run is told at once.
    screenReader->setLiveSetting(statusLabel->hwnd(), LiveSetting::Assertive);
    screenReader->setLiveSetting(progressBar->hwnd(), LiveSetting::Polite);
    screenReader->setRole(progressBar->hwnd(), ROLE_SYSTEM_PROGRESSBAR);
    screenReader->setValue(progressBar->hwnd(), percentText(progressBar->getValue()));
    for (const HWND button : {doneButton->hwnd(), tryAgainButton->hwnd(), closeButton->hwnd()}) {
        screenReader->describeButton(button, text("ControlTypeButton"), text("ButtonAccDescription"));
    }
    screenReader->setLocalizedControlType(hwnd(), L"");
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
    annotate();
    if (focused) {
        focusCycle.focusCurrent();
    }
}

void UninstallDialog::createArtwork() {
    // A mirrored dialog has its glow mirrored as well; the illustrations keep their orientation.
    const auto spot = [this](GlowSpec spec) {
        if (isRightToLeft()) {
            spec.x = mirroredLeft(spec.x, spec.width, glowWidth);
        }
        return spec;
    };
    progressGlow = createGlowBitmap(glowWidth, glowHeight, spot(progressGlowSpots[0]), spot(progressGlowSpots[1]));
    finishedGlow = createGlowBitmap(glowWidth, glowHeight, spot(finishedGlowSpots[0]), spot(finishedGlowSpots[1]));
    progressImage = loadPngResource(IDR_PROGRESS_IMAGE);
    finishedImage = loadPngResource(IDR_FINISHED_IMAGE);
}

void UninstallDialog::applyLook() {
    backgroundLayer.reset();
    statusLabel->setTextColor(look.headingText);
    percentLabel->setTextColor(look.accentText);
    progressBar->setColors(look.barFill, look.barTrack, look.barTrackOutline);
    doneButton->setLook(look.primaryButton);
    detailsLabel->setTextColor(look.bodyText);
    tryAgainButton->setLook(look.primaryButton);
    closeButton->setLook(look.secondaryButton);
}

void UninstallDialog::setAccessibleNames() {
    setAccessibleName(progressBar->hwnd(), joinStrings({text("UninstallingText"), percentText(0),
                                                        text("ProgressInitialAnnouncement")},
                                                       L","));
    // The endings are announced by the status line; the buttons are read by their captions only.
    setAccessibleName(doneButton->hwnd(), text("UninstallFinishButton"));
    setAccessibleName(tryAgainButton->hwnd(), text("TryAgainButtonText"));
    setCloseButtonName();
}

void UninstallDialog::setCloseButtonName() {
    setAccessibleName(closeButton->hwnd(), text("CloseButtonText"));
}

LRESULT UninstallDialog::onDestroy(UINT, WPARAM, LPARAM, bool&) {
    notifications.close();
    destroyControls();
    return 0;
}

bool UninstallDialog::isFinished() const { return stage == Stage::Finished; }

void UninstallDialog::paintContent(Gdiplus::Graphics& graphics, const RECT& client) {
    const bool finished = isFinished();
    if (!backgroundLayer || backgroundLayerFinished != finished ||
        static_cast<LONG>(backgroundLayer->GetWidth()) != client.right ||
        static_cast<LONG>(backgroundLayer->GetHeight()) != client.bottom) {
        renderBackgroundLayer(client, finished);
    }
    // The layer has the client's size: only the part being repainted is copied, pixel for
    // pixel (a clip alone still has the whole layer gone through).
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    const RECT& area = repaintArea();
    graphics.DrawImage(backgroundLayer.get(),
                       Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top), area.left,
                       area.top, area.right - area.left, area.bottom - area.top, Gdiplus::UnitPixel);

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

void UninstallDialog::renderBackgroundLayer(const RECT& client, bool finished) {
    backgroundLayer = createArgbBitmap(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    backgroundLayerFinished = finished;
    Gdiplus::Graphics graphics(backgroundLayer.get());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    enableGreyscaleText(graphics);
    // The artwork is scaled down from its full size; smooth sampling keeps its thin lines whole.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const RECT wholeClient{0, 0, client.right, client.bottom};
    if (look.drawGlow) {
        drawImageInto(graphics, (finished ? finishedGlow : progressGlow).get(), wholeClient);
    }
    if (artworkRect.right > artworkRect.left) {
        drawArtwork(graphics, (finished ? finishedImage : progressImage).get(), onScreen(artworkRect, client),
                    look.artworkColor);
    }

    const auto titleFont = createUiFont(fontSizes.extraSmall, Gdiplus::FontStyleRegular);
    Gdiplus::SolidBrush titleBrush{Gdiplus::Color(look.titleText)};
    Gdiplus::StringFormat nearAligned;
    nearAligned.SetAlignment(Gdiplus::StringAlignmentNear);
    drawTextFromStart(graphics, titleText, *titleFont, titleBrush,
                      Gdiplus::PointF(static_cast<Gdiplus::REAL>(titleOrigin.x),
                                      static_cast<Gdiplus::REAL>(titleOrigin.y)),
                      static_cast<float>(client.right), isRightToLeft(), &nearAligned);
    graphics.Flush();
}

void UninstallDialog::drawBarFocusMark(Gdiplus::Graphics& graphics, const RECT& client) {
    const RECT mark = onScreen(focusMarkRect, client);
    const auto width = static_cast<Gdiplus::REAL>(focusMarkWidth);
    const Gdiplus::RectF outline(static_cast<Gdiplus::REAL>(mark.left) + width / 2,
                                 static_cast<Gdiplus::REAL>(mark.top) + width / 2,
                                 static_cast<Gdiplus::REAL>(mark.right - mark.left) - width,
                                 static_cast<Gdiplus::REAL>(mark.bottom - mark.top) - width);
    Gdiplus::Pen pen(Gdiplus::Color(look.focusMark), width);
    graphics.DrawRectangle(&pen, outline);
}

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

std::wstring UninstallDialog::progressAnnouncement() const {
    return replaced(text("ProgressBarUpdate"), L"{CURRENT_PERCENTAGE}", std::to_wstring(progressBar->getValue()));
}

void UninstallDialog::announceProgress() {
    setAccessibleName(progressBar->hwnd(), progressAnnouncement());
    // The user asked: the name is read again even when it is the same.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, progressBar->hwnd(), OBJID_CLIENT, CHILDID_SELF);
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

void UninstallDialog::showProgress(int percent) {
    const int previous = progressBar->getValue();
    progressBar->setValue(percent);
    // The label shows what was reported, even a value the bar refused.
    // The label and the bar repaint their own places; the rest of the dialog stays as it is.
    percentLabel->setText(percentText(percent), {});
    // One announcement per step: a refused or repeated value tells the user nothing new.
    if (progressBar->getValue() != previous && stage == Stage::Running) {
        screenReader->setValue(progressBar->hwnd(), percentText(progressBar->getValue()));
        announceLiveRegion(progressBar->hwnd(), progressAnnouncement());
    }
}

void UninstallDialog::showFinished() {
    if (stage != Stage::Running) {
        return;
    }
    stage = Stage::Finished;
    statusLabel->setText(text("UninstallFinishText"), {});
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
    statusLabel->setText(text("UninstallIncompleteText"), {});
    detailsLabel->setText(text("UninstallIncompleteDetails"), {});
    placeIncompleteTexts();
    announceLiveRegion(statusLabel->hwnd(), joinStrings({statusLabel->getText(), detailsLabel->getText()}, L","));
    focusStageTarget(tryAgainButton->hwnd());
    showControlsOfStage();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void UninstallDialog::placeIncompleteTexts() {
    const int blockHeight = statusLabel->height + detailsGap + detailsLabel->height;
    const int top = std::min<int>(statusRect.top, incompleteTextsBottom - blockHeight);
    moveLabelTo(*statusLabel, top);
    moveLabelTo(*detailsLabel, top + statusLabel->height + detailsGap);
    // The illustration keeps its top and its centre and ends a gap above the texts.
    const int room = std::min<int>(imageRect.bottom, top - artworkGap) - imageRect.top;
    const int side = room >= smallestArtwork ? room : 0;
    const int left = (imageRect.left + imageRect.right - side) / 2;
    artworkRect = RECT{left, imageRect.top, left + side, imageRect.top + side};
    backgroundLayer.reset();
}

void UninstallDialog::tryAgain() {
    if (stage != Stage::Incomplete) {
        return;
    }
    stage = Stage::Running;
    statusLabel->setText(text("UninstallingText"), {});
    moveLabelTo(*statusLabel, statusRect.top);
    artworkRect = imageRect;
    backgroundLayer.reset();
    progressBar->setValue(0);
    percentLabel->setText(percentText(0), {});
    screenReader->setValue(progressBar->hwnd(), percentText(0));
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
