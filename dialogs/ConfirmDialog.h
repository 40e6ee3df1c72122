#pragma once

// The first window the user sees: asks whether to uninstall the per-user installation, or tells
// the user of an MSI installation to use the Control Panel and offers to open it. Returns IDOK
// when the action button is activated and IDCANCEL in every other way it can close.

#include "dialogs/BackBuffer.h"
#include "dialogs/CaptionBar.h"
#include "resources/ResourceIds.h"
#include "webinstaller/Button.h"
#include "webinstaller/FontSizes.h"
#include "webinstaller/Label.h"
#include "webinstaller/ScreenReaderHelper.h"
#include "windowing/DialogImpl.h"

#include <windows.h>

#include <memory>
#include <string>

struct ConfirmDialogParams {
    std::wstring content;     // the explanation below the title line
    std::wstring actionText;  // the action button's caption
    bool isExeInstall = true;
};

class ConfirmDialog : public windowing::DialogImpl<ConfirmDialog> {
public:
    enum { templateId = IDD_CONFIRM_DIALOG };
    static windowing::MessageMap<ConfirmDialog> messageMap();

    // Creates no window; DoModal does.
    explicit ConfirmDialog(const ConfirmDialogParams& params);
    ~ConfirmDialog();

    // The two buttons' windows while the dialog is shown, for screen-reader and keyboard checks.
    HWND actionButtonWindow() const;
    HWND cancelButtonWindow() const;
    const CaptionBar* caption() const { return captionBar.get(); }

private:
    // A label's left and top edge and its right edge; the width follows.
    struct LabelPlacement {
        int left;
        int top;
        int right;
    };
    struct Margins {
        int right;
        int bottom;
    };

    LRESULT onInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onActivate(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onSetFocus(UINT, WPARAM lostFocus, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, bool&);
    LRESULT onNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcActivate(UINT message, WPARAM wParam, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&);
    LRESULT onMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcLeftButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcLeftButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT onNcMouseLeave(UINT, WPARAM, LPARAM, bool&);
    LRESULT onClose(UINT, WPARAM, LPARAM, bool&);

    void createLabels(int dpi);
    void createButtons(int dpi);
    void toggleFocusIndex();
    void focusNamedButton();
    POINT toClient(LPARAM screenPoint) const;

    std::unique_ptr<CaptionBar> captionBar;
    std::shared_ptr<webinstaller::Label> titleLabel;
    std::shared_ptr<webinstaller::Label> contentLabel;
    std::shared_ptr<webinstaller::Button> actionButton;
    std::shared_ptr<webinstaller::Button> cancelButton;
    FontSizes fontSizes{};
    BackBuffer backBuffer;
    RECT dialogRect{0, 0, 400, 188};
    LabelPlacement titleRect{18, 47, 382};
    LabelPlacement contentRect{18, 80, 382};
    Margins buttonMargins{20, 20};
    SIZE buttonSize{70, 32};
    int buttonGap = 8;
    int focusIndex = 0;  // 0 the action button, 1 Cancel
    std::unique_ptr<ScreenReaderHelper> screenReader;
    std::wstring content;
    std::wstring actionText;
    bool isExeInstall;
};
