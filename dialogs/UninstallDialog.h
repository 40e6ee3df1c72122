#pragma once

// Shown while the worker removes the installation: the status line, the percentage and a thin
// bar over a blue glow; when the worker is done, the finished look with a Done button, or, when
// items were left behind, what to close and the Try again and Close buttons. It cannot be closed
// while the uninstall runs. The worker reaches it only through postProgress, postFinished and
// postIncomplete, which may come before the window exists.

#include "dialogs/DialogFrame.h"
#include "dialogs/NotificationPort.h"
#include "dialogs/UninstallBackdrop.h"
#include "dialogs/UninstallLayout.h"
#include "resources/ResourceIds.h"
#include "dialogs/UninstallProgressView.h"
#include "webinstaller/Button.h"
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
    enum class Stage { Running, Finished, Incomplete };

    friend class DialogFrame<UninstallDialog>;

    // The window and the run's reports (UninstallDialog.cpp).
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM lParam, bool&);
    LRESULT onClose(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT onProgressMessage(UINT, WPARAM percent, LPARAM, bool&);
    LRESULT onFinishedMessage(UINT, WPARAM, LPARAM, bool&);
    LRESULT onIncompleteMessage(UINT, WPARAM, LPARAM, bool&);
    bool isFinished() const;
    // The progress dialog paints no caption strip.
    void closeFromCaption() {}

    // The controls, made for one DPI (UninstallDialogControls.cpp).
    void layOut(int dpi);
    void createControls(int dpi);
    void createIncompleteControls(int dpi);
    void destroyControls();
    void applyDpi(int dpi);
    void applyLook();

    // What is painted (UninstallDialogPaint.cpp).
    void paintContent(Gdiplus::Graphics& graphics, const RECT& client);
    void drawBarFocusMark(Gdiplus::Graphics& graphics, const RECT& client);

    // The stages of the run (UninstallDialogStages.cpp).
    void showProgress(int percent);
    void showFinished();
    void showIncomplete();
    void placeIncompleteTexts();
    void tryAgain();
    void focusStageTarget(HWND target);
    void showControlsOfStage();

    // What screen readers are told (UninstallDialogAnnouncements.cpp).
    void annotate();
    void setAccessibleNames();
    void setCloseButtonName();
    void announceLiveRegion(HWND region, const std::wstring& name);
    void announceProgress();
    std::wstring progressAnnouncement() const;

    std::shared_ptr<webinstaller::Label> percentLabel;
    std::shared_ptr<webinstaller::Label> statusLabel;
    std::shared_ptr<webinstaller::Button> doneButton;
    std::shared_ptr<webinstaller::Label> detailsLabel;
    std::shared_ptr<webinstaller::Button> tryAgainButton;
    std::shared_ptr<webinstaller::Button> closeButton;
    std::shared_ptr<webinstaller::ProgressBar> progressBar;
    std::unique_ptr<ScreenReaderHelper> screenReader;
    UninstallBackdrop backdrop;
    UninstallLayout layout{};  // for the current DPI
    RECT artworkRect{};  // where the illustration is drawn now: the layout's place or less
    std::wstring titleText;
    Stage stage = Stage::Running;
    std::function<void()> tryAgainAction;
    NotificationPort notifications;
};
