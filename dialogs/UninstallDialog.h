#pragma once

// Shown while the worker removes the installation: the status line, the percentage and a thin
// bar over a blue glow; when the worker is done, the finished look with a Done button, or, when
// items were left behind, what to close and the Try again and Close buttons. It cannot be closed
// while the uninstall runs. The worker reaches it only through postProgress, postFinished and
// postIncomplete, which may come before the window exists.

#include "dialogs/DialogFrame.h"
#include "dialogs/NotificationPort.h"
#include "resources/ResourceIds.h"
#include "dialogs/UninstallProgressView.h"
#include "webinstaller/Button.h"
#include "webinstaller/FontSizes.h"
#include "webinstaller/Label.h"
#include "webinstaller/ProgressBar.h"
#include "webinstaller/ScreenReaderHelper.h"
#include "windowing/DialogImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>

class UninstallDialog : public windowing::DialogImpl<UninstallDialog>,
                        public DialogFrame<UninstallDialog>,
                        public uninstaller::UninstallProgressView {
public:
    enum { templateId = IDD_UNINSTALL_DIALOG };
    static windowing::MessageMap<UninstallDialog> messageMap();

    UninstallDialog();
    ~UninstallDialog() override;

    // Any thread.
    void postProgress(int percent) override;
    void postFinished() override;
    void postIncomplete() override;

    // What Try again starts: a new run of the steps, reporting to this dialog. UI thread.
    void setTryAgainAction(std::function<void()> action);

    // What the dialog shows while its window exists.
    std::wstring statusText() const;
    std::wstring percentageText() const;
    HWND progressBarWindow() const;
    HWND doneButtonWindow() const;
    std::wstring detailsText() const;
    HWND statusLabelWindow() const;
    HWND detailsLabelWindow() const;
    HWND tryAgainButtonWindow() const;
    HWND closeButtonWindow() const;

private:
    struct LabelPlacement {
        int left;
        int top;
        int right;
    };

    enum class Stage { Running, Finished, Incomplete };

    friend class DialogFrame<UninstallDialog>;

    LRESULT onInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM lParam, bool&);
    LRESULT onClose(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT onProgressMessage(UINT, WPARAM percent, LPARAM, bool&);
    LRESULT onFinishedMessage(UINT, WPARAM, LPARAM, bool&);
    LRESULT onIncompleteMessage(UINT, WPARAM, LPARAM, bool&);

    void layOut(int dpi);
    void createControls(int dpi);
    void createIncompleteControls(int dpi);
    void annotate();
    void destroyControls();
    void applyDpi(int dpi);
    void createArtwork();
    void setAccessibleNames();
    void setCloseButtonName();
    void showProgress(int percent);
    void showFinished();
    void showIncomplete();
    void placeIncompleteTexts();
    void tryAgain();
    void focusStageTarget(HWND target);
    void showControlsOfStage();
    void announceProgress();
    void drawBarFocusMark(Gdiplus::Graphics& graphics, const RECT& client);
    void renderBackgroundLayer(const RECT& client, bool finished);
    std::wstring progressAnnouncement() const;
    bool isFinished() const;
    void paintContent(Gdiplus::Graphics& graphics, const RECT& client);
    // The progress dialog paints no caption strip.
    void closeFromCaption() {}
    void applyLook();

    std::shared_ptr<webinstaller::Label> percentLabel;
    std::shared_ptr<webinstaller::Label> statusLabel;
    std::shared_ptr<webinstaller::Button> doneButton;
    std::shared_ptr<webinstaller::Label> detailsLabel;
    std::shared_ptr<webinstaller::Button> tryAgainButton;
    std::shared_ptr<webinstaller::Button> closeButton;
    std::shared_ptr<webinstaller::ProgressBar> progressBar;
    std::shared_ptr<Gdiplus::Bitmap> progressGlow;
    std::shared_ptr<Gdiplus::Bitmap> finishedGlow;
    std::shared_ptr<Gdiplus::Image> progressImage;
    std::shared_ptr<Gdiplus::Image> finishedImage;
    std::unique_ptr<ScreenReaderHelper> screenReader;
    // Glow, artwork and title change only with the size, the look, the DPI and the end of the
    // run: they are drawn once into this layer, which every paint copies. Null when stale.
    std::unique_ptr<Gdiplus::Bitmap> backgroundLayer;
    bool backgroundLayerFinished = false;
    FontSizes fontSizes{};
    // Scaled for the current DPI.
    POINT titleOrigin{};
    RECT dialogRect{};
    LabelPlacement statusRect{};
    LabelPlacement percentRect{};
    RECT progressRect{};
    int incompleteTextsBottom = 0;
    int detailsGap = 0;
    RECT focusMarkRect{};  // around the bar, a gap away from it
    int focusMarkWidth = 2;
    RECT imageRect{};
    RECT artworkRect{};  // where the illustration is drawn now: the image's place or less
    int smallestArtwork = 48;
    int artworkGap = 8;
    std::wstring titleText;
    Stage stage = Stage::Running;
    std::function<void()> tryAgainAction;
    NotificationPort notifications;
};
